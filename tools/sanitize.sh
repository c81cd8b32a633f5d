#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (or $VELTRIX_ASAN_DIR) and runs it. Any report fails the run:
# undefined behaviour aborts the test, and leaks are reported at exit, except
# those inside third-party libraries listed in tools/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${VELTRIX_ASAN_DIR:-build-asan}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
# Set before the build too: listing the tests runs the test programs.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build_dir" -j "${VELTRIX_JOBS:-$(nproc)}"
ctest --test-dir "$build_dir" --output-on-failure -j "${VELTRIX_JOBS:-$(nproc)}" --timeout 900
