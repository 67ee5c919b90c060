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
#include "tests/support/GuardedBytes.h"
#include "tests/support/RoundTrip.h"

namespace {

using gwtest::GuardedBytes;

enum class Outcome { Read, Refused };

// GuardedBytes holds a copy exactly as long as the record, so a read one byte too far faults
// instead of quietly hitting other memory. A null constructor, a thrown HRESULT and a failed
// allocation all count as Refused; any other exception escapes and fails the test.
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
    // make_unique zeroes the three bytes, so the record comes out the same on each call. The size
    // set above has to match this allocation.
    leaves.MeshRecord().data = std::make_unique<uint8_t[]>(3);
    return {{"butterfly", gwtest::WriteBytes(static_cast<const DS_ABObj_Constructor&>(butterfly))},
            {"clock", gwtest::WriteBytes(static_cast<const DS_ABObj_Constructor&>(clock))},
            {"leaves", gwtest::WriteBytes(static_cast<const DS_ABObj_Constructor&>(leaves))}};
}

}  // namespace

TEST(Objects3DMutation, TruncatedRecordsAreRefused) {
    for (const auto& [name, bytes] : Records()) {
        SCOPED_TRACE(name);
        // The undamaged record has to read first, otherwise the refusals below would prove
        // nothing.
        ASSERT_EQ(Outcome::Read, ReadDamaged(bytes));
        // Lengths run from 0, the empty record, to one byte short of the whole.
        for (size_t length = 0; length < bytes.size(); ++length)
            EXPECT_EQ(Outcome::Refused, ReadDamaged(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length))) << length;
    }
}

TEST(Objects3DMutation, ChangedBytesNeverReadPastTheRecord) {
    for (const auto& [name, bytes] : Records()) {
        SCOPED_TRACE(name);
        size_t read = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The XOR flips bits 0 and 6, so it always differs from the original byte: 0x01
            // becomes 0x40.
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(bytes[i] ^ 0x41)}) {
                std::vector<uint8_t> damaged = bytes;
                damaged[i] = value;
                read += ReadDamaged(damaged) == Outcome::Read ? 1 : 0;
            }
        }
        // Either outcome is accepted for a single change; this only asks that some changed records
        // still read.
        EXPECT_GT(read, 0u) << "values inside fields read as other values";
    }
}
