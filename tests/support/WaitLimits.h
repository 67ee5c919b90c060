#pragma once
#include <windows.h>

namespace gwtest {

// Limits on waits only keep a broken program from hanging a test run; nothing is timed against
// them. Where every program runs far slower than usual (32-bit Wine under a CPU emulator) the run
// names a factor in GW_TEST_LIMIT_SCALE (a whole number from 1 to 100) that stretches every such
// limit; without it, or with anything else in it, limits stay as written.
DWORD LimitScale();
DWORD ScaledLimitMs(DWORD ms);

}  // namespace gwtest
