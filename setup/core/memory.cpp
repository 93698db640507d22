/*
 * Backs the installer's zero-filled allocator with the Windows process heap, or with calloc
 * elsewhere. A zero request takes one byte, so success never returns null.
 */
#include "core/memory.h"

#ifdef _WIN32
#include <windows.h>

void* mem_alloc(size_t size) {
  HANDLE heap = GetProcessHeap();
  void* p = HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1);
  if (!p) {
    HeapCompact(heap, 0);
    p = HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1);
  }
  return p;
}

void mem_release(void* p) {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}

#else
#include <stdlib.h>

void* mem_alloc(size_t size) {
  void* p = calloc(1, size ? size : 1);
  if (!p) p = calloc(1, size ? size : 1);  // nothing to compact here; just retry
  return p;
}

void mem_release(void* p) { free(p); }
#endif
