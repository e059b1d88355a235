#pragma once
// Counts the heap allocations of one thread, for the benchmarks and the steady-frame
// test. Include it in exactly one source file of a program: it replaces the global
// operator new and delete. Under AddressSanitizer the allocator belongs to the sanitiser
// (which pairs every new with its own delete), so nothing is replaced and Enabled() is
// false.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINSPIRAL_SANITISED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PINSPIRAL_SANITISED_HEAP)
#define PINSPIRAL_COUNT_ALLOCATIONS 0
#else
#define PINSPIRAL_COUNT_ALLOCATIONS 1
#endif

namespace counting_allocator {

inline std::atomic<std::uint64_t> count{0};
// Only the thread that asked is counted: the save writer's thread does its disk work
// with whatever memory it needs.
inline thread_local bool countHere = false;

constexpr bool Enabled() { return PINSPIRAL_COUNT_ALLOCATIONS != 0; }
inline void CountThisThread() { countHere = true; }
inline std::uint64_t Allocations() { return count.load(std::memory_order_relaxed); }

}  // namespace counting_allocator

#if PINSPIRAL_COUNT_ALLOCATIONS
// GCC pairs the inlined replacement below with its own new and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting_allocator::countHere) counting_allocator::count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
