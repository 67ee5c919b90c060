#pragma once
// Layer records read back in the layer variants' storage tests: the reader a slide uses for its
// layer, and a hand-written record read by it into the layer class the test expects.
#include <gtest/gtest.h>

#include <memory>

#include "document/ReaderRegistry.h"
#include "layers/Light2D.h"
#include "tests/effects/HandBytes.h"
#include "tests/support/RoundTrip.h"

namespace layertest {

inline const auto kReadLayer = [](DS_IOF_Virtual& s) { return ReadLayer(s); };

// Null (with a failure) when the record does not read exactly, or reads into another class.
template <class T>
std::unique_ptr<T> ReadLayerAs(const effecttest::HandBytes& record) {
    std::unique_ptr<DS_2D_Light> read;
    EXPECT_TRUE(gwtest::ReadExactly(record.Bytes(), kReadLayer, read));
    auto* typed = dynamic_cast<T*>(read.get());
    if (!typed) return nullptr;
    read.release();
    return std::unique_ptr<T>(typed);
}

}  // namespace layertest
