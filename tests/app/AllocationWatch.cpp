/*
 * Replaces the global operator new and delete with forms built on malloc and free that, while a
 * watch is open, tally the size of requests and refuse those above a limit. An AllocationWatch
 * keeps no data of its own: it resets and switches the atomics of this file.
 */
#include "tests/app/AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};
std::atomic<size_t> refuseAbove{static_cast<size_t>(-1)};

void Count(size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    total.fetch_add(size, std::memory_order_relaxed);
    size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop also ends when another thread has stored a
    // larger size.
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

}  // namespace

// Every other form of new (arrays, nothrow) ends here in the C++ runtime.
void* operator new(size_t size) {
    Count(size);
    if (watching.load(std::memory_order_relaxed) && size > refuseAbove.load(std::memory_order_relaxed)) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would count as failure below.
    if (size == 0) size = 1;
    for (;;) {
        if (void* block = std::malloc(size)) return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace gwtest {

AllocationWatch::AllocationWatch(size_t refuse) {
    largest = 0;
    total = 0;
    refuseAbove = refuse;
    // Switched on last, once the old figures are cleared.
    watching = true;
}

AllocationWatch::~AllocationWatch() {
    watching = false;
    refuseAbove = static_cast<size_t>(-1);
}

size_t AllocationWatch::Largest() const { return largest.load(); }
size_t AllocationWatch::Total() const { return total.load(); }

}  // namespace gwtest
