#pragma once
#include <cstddef>

namespace gwtest {

// What the program asked of operator new while a watch was open (the test program replaces the
// global operator new to count). Watches do not nest.
class AllocationWatch {
public:
    // refuseAbove: requests larger than this fail with std::bad_alloc while the watch is open,
    // as they do in a 32-bit process whose address space has no such block left.
    explicit AllocationWatch(size_t refuseAbove = static_cast<size_t>(-1));
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // The largest single request and the sum of all requests since the watch opened, counting
    // requests that failed too.
    size_t Largest() const;
    size_t Total() const;
};

}  // namespace gwtest
