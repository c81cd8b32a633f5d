/*
 * Gets and grows private anonymous mappings: a null `data` maps fresh memory, otherwise mremap may
 * move it, so callers must use the returned pointer; null on failure.
 */
#include "platform/Memory.h"

#include <sys/mman.h>

namespace veltrix::platform {

void* GrowMapping(void* data, std::size_t oldBytes, std::size_t newBytes) {
  void* memory = data == nullptr
                     ? ::mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                     : ::mremap(data, oldBytes, newBytes, MREMAP_MAYMOVE);
  return memory == MAP_FAILED ? nullptr : memory;
}

void ReleaseMapping(void* data, std::size_t bytes) {
  if (data != nullptr) ::munmap(data, bytes);
}

}  // namespace veltrix::platform
