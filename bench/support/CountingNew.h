#pragma once
// Counts every global allocation of the benchmark binary, so a benchmark can report how many heap
// allocations its loop makes. Include it from exactly one file of a benchmark binary: it replaces
// the global operator new and delete.
#include <cstdlib>
#include <new>

#include "support/AllocationCount.h"

// The replacements below are a matched pair (malloc and free); GCC cannot see that through
// the inlined static initialisers of the benchmark registrations.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    plk::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
