// The installer's one allocator. On failure it compacts the heap once and
// tries again once; callers then report "out of memory" themselves.
#pragma once
#include <stddef.h>

void* mem_alloc(size_t size);  // zero-filled; null on failure
void mem_release(void* p);

// Frees and clears the pointer, so a second free is harmless.
template <typename T>
inline void mem_free(T*& p) {
  mem_release((void*)p);
  p = nullptr;
}
