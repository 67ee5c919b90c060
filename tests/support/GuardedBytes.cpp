#include "tests/support/GuardedBytes.h"

#include <windows.h>

#include <cstring>

namespace gwtest {

GuardedBytes::GuardedBytes(const std::vector<uint8_t>& bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // At least one whole readable page before the guard, so that an empty copy has an address.
    const size_t dataPages = (bytes.size() + page - 1) / page + 1;
    block_ = VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block_) return;
    auto* base = static_cast<uint8_t*>(block_);
    DWORD old = 0;
    if (!VirtualProtect(base + dataPages * page, page, PAGE_NOACCESS, &old)) {
        VirtualFree(block_, 0, MEM_RELEASE);
        block_ = nullptr;
        return;
    }
    data_ = base + dataPages * page - bytes.size();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
}

GuardedBytes::~GuardedBytes() {
    if (block_) VirtualFree(block_, 0, MEM_RELEASE);
}

}  // namespace gwtest
