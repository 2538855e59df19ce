// Address-space primitives for the heaps: reserve, commit, decommit and release of page
// ranges over mmap, mprotect and madvise.
#pragma once

#include <cstddef>

namespace Platform
{
// The size of one page of address space.
size_t GetPageSize();
// Reserves address space without backing it; null on failure.
void* ReserveAddressSpace(size_t size);
// Reserves and commits read-write in one call; null on failure. Fresh pages read as zero.
void* ReserveAndCommit(size_t size);
// Makes reserved pages readable and writable; fresh pages read as zero.
bool CommitPages(void* address, size_t size);
// Gives the backing of committed pages back and makes them inaccessible again.
bool DecommitPages(void* address, size_t size);
// Returns a whole reservation made by ReserveAddressSpace or ReserveAndCommit.
bool ReleaseAddressSpace(void* address, size_t size);
// True when the page holding the address is reserved but not accessible.
bool IsReservedOnly(const void* address);
} // namespace Platform
