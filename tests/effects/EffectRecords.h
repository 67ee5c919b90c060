#pragma once
// Helpers for the storage tests of the effects that draw over a region: a base effect record
// written out by hand, and reading a record back as a given class.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/ReaderRegistry.h"
#include "tests/effects/HandBytes.h"
#include "tests/support/RoundTrip.h"

namespace effecttest {

// The region every hand-written base record of these tests stores: corners (10, 400),
// (10, 100), (300, 400), (300, 100), z = corner number.
inline void AppendRegion(HandBytes& b) {
    const float corners[4][3] = {{10, 400, 0}, {10, 100, 1}, {300, 400, 2}, {300, 100, 3}};
    for (const auto& corner : corners) b.F32(corner[0]).F32(corner[1]).F32(corner[2]);
}

// An effect base record: speed 12, technique switch 1, a null key, name "n", flag 0, effect
// ("x.dll", 5), scale value 40 (from version 2), the region above and reserved 9 (from
// version 3), then a constructor section named `name`.
inline HandBytes EffectBaseRecord(int32_t version = 3, const std::wstring& name = L"effect") {
    HandBytes b;
    b.Header(L"DS_FX_Constructor", version).U32(12).U32(1).Str(L"{00000000-0000-0000-0000-000000000000}");
    b.Str(L"n").Byte(0).Link(L"x.dll", 5);
    if (version >= 2) b.U32(40);
    if (version >= 3) {
        AppendRegion(b);
        b.U32(9);
    }
    return b.Append(HandBytes().Header(L"DS_ABObj_Constructor", 1).Str(name));
}

inline const auto kReadConstructor = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };

template <class T>
std::unique_ptr<T> ReadAs(const HandBytes& record) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(record.Bytes(), kReadConstructor, read));
    auto* typed = dynamic_cast<T*>(read.get());
    if (!typed) return nullptr;
    read.release();
    return std::unique_ptr<T>(typed);
}

}  // namespace effecttest
