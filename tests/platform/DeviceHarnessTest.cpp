#include <gtest/gtest.h>

#include "tests/support/TestDevice.h"

// The harness every drawing test relies on: a device exists under Wine, clears and reads back.
TEST(DeviceHarness, ClearsAndReadsBackTheBackBuffer) {
    gwtest::TestDevice device(64, 32);
    ASSERT_TRUE(device.ok());
    ASSERT_EQ(D3D_OK, device.device()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 200, 30), 1.0f, 0));
    D3DRECT right{32, 0, 64, 32};
    device.device()->Clear(1, &right, D3DCLEAR_TARGET, D3DCOLOR_XRGB(250, 0, 90), 1.0f, 0);
    auto pixels = device.ReadBackBuffer();
    ASSERT_EQ(64u * 32u, pixels.size());
    EXPECT_TRUE(gwtest::ColorNear(device.Pixel(pixels, 5, 5), 0xff0ac81e));
    EXPECT_TRUE(gwtest::ColorNear(device.Pixel(pixels, 40, 20), 0xfffa005a));
}
