/*
 * Reads the stretch factor from the environment once, on first use, and multiplies wait limits by
 * it.
 */
#include "tests/support/WaitLimits.h"

#include <cwchar>

namespace gwtest {

DWORD LimitScale() {
    static const DWORD scale = [] {
        wchar_t text[16] = {};
        const DWORD length = GetEnvironmentVariableW(L"GW_TEST_LIMIT_SCALE", text, 16);
        // Zero means unset or empty; 16 or more means the value did not fit.
        if (length == 0 || length >= 16) return DWORD{1};
        wchar_t* end = nullptr;
        const unsigned long value = std::wcstoul(text, &end, 10);
        if (end == text || *end != L'\0' || value < 1 || value > 100) return DWORD{1};
        return static_cast<DWORD>(value);
    }();
    return scale;
}

DWORD ScaledLimitMs(DWORD ms) { return ms * LimitScale(); }

}  // namespace gwtest
