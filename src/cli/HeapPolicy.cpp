#include "cli/HeapPolicy.h"

#include <cstdlib>  // any C library header tells whether it is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lorvane::cli {

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to glibc's largest threshold come from the heap, where a freed
  // one is reused, instead of each being a mapping of its own that goes back
  // to the system when freed; the heap's free top is kept as well. Larger
  // blocks (tables of many millions of entries) are still mapped. Setting
  // either fixes glibc's moving threshold, which only rises after the first
  // mapped block has already been given back.
  constexpr int kLargestHeapBlock = 32 << 20;
  constexpr int kKeptFreeTop = 1 << 30;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeTop);
#endif
}

}  // namespace lorvane::cli
