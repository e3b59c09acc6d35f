/*
 * Replaces global new and delete so that each allocation adds malloc's usable size to a running
 * total and raises a high-water mark, and each free subtracts the same size. ResetHeapPeak takes
 * the current total as a base, and HeapPeakBytes reports the highest total since then minus that
 * base.
 */
#include "heap_peak.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};
std::atomic<std::int64_t> base{0};

void* Take(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  // Counts the usable size rather than the requested size, so that Give subtracts exactly what was
  // added.
  const std::int64_t now = held += static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t seen = peak.load();
  // A failed exchange reloads seen; the loop stops once peak is at least now.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}

void Give(void* p) noexcept {
  if (p == nullptr) return;
  held -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace bench {

void ResetHeapPeak() {
  base = held.load();
  peak = base.load();
}

std::int64_t HeapPeakBytes() { return peak.load() - base.load(); }

}  // namespace bench
