#include <gtest/gtest.h>

#include "host/Direct3DLibrary.h"

namespace {

// The object made through the run-time loaded library is owned by exactly one reference: a
// second one would keep Direct3D (and its driver threads) alive past the saver's shutdown.
TEST(Direct3DLibrary, TheCreatedObjectHasOneReferenceOwnedByTheCaller) {
    Direct3DLibrary library;
    Microsoft::WRL::ComPtr<IDirect3D9> direct3D;
    ASSERT_EQ(library.CreateDirect3D(D3D_SDK_VERSION, direct3D), S_OK);
    ASSERT_TRUE(direct3D);
    direct3D->AddRef();
    EXPECT_EQ(direct3D->Release(), 1u);
}

}  // namespace
