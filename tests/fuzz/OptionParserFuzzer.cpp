// veltrix-cli's option parser on any command line: it ends in a run or an
// exit status, never a crash, and a run holds every folder it was given.
// Input: arguments separated by NUL.

#include <cstdint>
#include <iostream>

#include "FuzzCheck.h"
#include "cli/CliOptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Help texts and error lines would drown libFuzzer's own output.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = veltrix::fuzz::SplitInput(data, size, 32);
  args.insert(args.begin(), "veltrix-cli");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const veltrix::cli::ParseResult result =
      veltrix::cli::ParseCommandLine(static_cast<int>(args.size()), argv.data());
  if (result.kind == veltrix::cli::ParseResult::Kind::Exit) {
    FUZZ_CHECK(result.exitCode == 0 || result.exitCode == 2);
    return 0;
  }
  const auto& request = result.options.request;
  FUZZ_CHECK(!request.searchFolders.empty());
  FUZZ_CHECK(request.folderTableCapacity >= request.searchFolders.size());
  FUZZ_CHECK(request.folderTableCapacity >= request.excludeFolders.size());
  for (const std::string& folder : request.searchFolders) FUZZ_CHECK(folder.ends_with('/'));
  FUZZ_CHECK(!(result.options.json && result.options.nullSeparated));
  return 0;
}
