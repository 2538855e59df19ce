// The engine's malloc family: plain and aligned buffers through the installed engine allocator.
// Buffers from NiMalloc/NiRealloc go back through NiFree, aligned ones through NiAlignedFree.
// None of these throws; failures return null.
#pragma once

#include <cstddef>

void* NiMalloc(size_t size);
void* NiAlignedMalloc(size_t size, size_t alignment);
void* NiRealloc(void* memory, size_t size);
void* NiAlignedRealloc(void* memory, size_t size, size_t alignment);
void NiFree(void* memory);
void NiAlignedFree(void* memory);
// Frees the block a pointer holds, when it holds one, and clears the pointer so that a second
// call frees nothing.
void NiFreeHeldPointer(void** held);

// A NiMalloc copy of a C string (null for null).
char* NiStrdup(const char* text);
