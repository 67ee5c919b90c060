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

// The object started on another thread while the windows are made is handed over once, with
// the same single reference; the next request makes a fresh object instead of handing out a
// second reference to the first.
TEST(Direct3DLibrary, AnObjectStartedEarlyIsHandedOverOnceWithOneReference) {
    Direct3DLibrary library;
    library.BeginCreating(D3D_SDK_VERSION);
    library.BeginCreating(D3D_SDK_VERSION);
    Microsoft::WRL::ComPtr<IDirect3D9> first, second;
    ASSERT_EQ(library.CreateDirect3D(D3D_SDK_VERSION, first), S_OK);
    ASSERT_TRUE(first);
    EXPECT_GT(first->GetAdapterCount(), 0u);
    first->AddRef();
    EXPECT_EQ(first->Release(), 1u);
    ASSERT_EQ(library.CreateDirect3D(D3D_SDK_VERSION, second), S_OK);
    ASSERT_TRUE(second);
    EXPECT_NE(first.Get(), second.Get());
    second->AddRef();
    EXPECT_EQ(second->Release(), 1u);
}

// A started object that nobody takes goes with the library (before d3d9.dll is freed), and one
// started for another version is not handed out for this one.
TEST(Direct3DLibrary, AnObjectStartedForAnotherVersionIsNotHandedOut) {
    Direct3DLibrary library;
    library.BeginCreating(0);
    Microsoft::WRL::ComPtr<IDirect3D9> direct3D;
    ASSERT_EQ(library.CreateDirect3D(D3D_SDK_VERSION, direct3D), S_OK);
    ASSERT_TRUE(direct3D);
    direct3D->AddRef();
    EXPECT_EQ(direct3D->Release(), 1u);
    Direct3DLibrary untaken;
    untaken.BeginCreating(D3D_SDK_VERSION);
}

}  // namespace
