// Damaged records of the 3D constructors read against a guard page: every truncation and every
// single-byte change either reads or ends with the document error, never past the record.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document/DocumentError.h"
#include "document/ReaderRegistry.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "objects3d/Array3DIn2D.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "tests/support/RoundTrip.h"

namespace {

// Bytes whose last one is the last of a page before an inaccessible page.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + dataPages * page - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

enum class Outcome { Read, Refused };

Outcome ReadDamaged(const std::vector<uint8_t>& bytes) {
    GuardedBytes copy(bytes);
    ResourceBuffer buffer(copy.data(), copy.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    try {
        auto constructor = ReadConstructor(stream);
        return constructor ? Outcome::Read : Outcome::Refused;
    } catch (HRESULT) {
        return Outcome::Refused;
    } catch (const std::bad_alloc&) {
        return Outcome::Refused;
    }
}

std::vector<std::pair<const char*, std::vector<uint8_t>>> Records() {
    DS_ButterflyConstructor butterfly;
    butterfly.Count().Set(7);
    butterfly.SetWingScale(0.6f);
    butterfly.Picture().Assign(LinkKey{L"common_res.dll", 73});
    DS_ClockConstructor clock;
    clock.Size().Set(222);
    clock.ClockRectangle().extraX.Set(321);
    DS_3D_in_2D_array_Constructor leaves;
    leaves.SetName(L"Leaves");
    leaves.Count().Set(9);
    leaves.Flow().direction.Set(123);
    leaves.MeshRecord().path = L"C:\\leaf.x";
    leaves.MeshRecord().size = 3;
    leaves.MeshRecord().data = std::make_unique<uint8_t[]>(3);
    return {{"butterfly", gwtest::WriteBytes(static_cast<const DS_ABObj_Constructor&>(butterfly))},
            {"clock", gwtest::WriteBytes(static_cast<const DS_ABObj_Constructor&>(clock))},
            {"leaves", gwtest::WriteBytes(static_cast<const DS_ABObj_Constructor&>(leaves))}};
}

}  // namespace

TEST(Objects3DMutation, TruncatedRecordsAreRefused) {
    for (const auto& [name, bytes] : Records()) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Outcome::Read, ReadDamaged(bytes));
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_EQ(Outcome::Refused, ReadDamaged(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length))) << length;
    }
}

TEST(Objects3DMutation, ChangedBytesNeverReadPastTheRecord) {
    for (const auto& [name, bytes] : Records()) {
        SCOPED_TRACE(name);
        size_t read = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(bytes[i] ^ 0x41)}) {
                std::vector<uint8_t> damaged = bytes;
                damaged[i] = value;
                read += ReadDamaged(damaged) == Outcome::Read ? 1 : 0;
            }
        }
        EXPECT_GT(read, 0u) << "values inside fields read as other values";
    }
}
