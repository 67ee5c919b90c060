#!/usr/bin/env bash
# Sourced instead of wine-env.sh: runs Windows programs at 144 DPI (150 %), or at GW_DPI.
#
#   source scripts/high-dpi.sh && "$WINE" build/x86_64/maker_tests.exe --gtest_filter='MakerDpi.*'
#
# Run as a program, it runs one Windows program under Wine at that DPI and exits with its status:
#
#   scripts/high-dpi.sh build/x86_64/maker_tests.exe --gtest_filter='MakerDpi.*'
#
# Wine takes its DPI from LogPixels in the prefix (the user's value under Control Panel\Desktop,
# and the machine's font value under the current hardware profile), read when its processes
# start; so the run gets a prefix of its own, the caller's with "-dpiN" added
# (build/wineprefix-dpi144), and its wineserver starts again once the values are in place.
# GW_EXPECT_DPI is set to the DPI for the tests to check.
gw_dpi_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
gw_dpi=${GW_DPI:-144}
if [ "${GW_WINE_ARCH:-x86_64}" = i686 ]; then
  gw_dpi_base=${GW_WINEPREFIX:-$gw_dpi_root/build/wineprefix-i686}
else
  gw_dpi_base=${GW_WINEPREFIX:-$gw_dpi_root/build/wineprefix}
fi
export GW_WINEPREFIX=$gw_dpi_base-dpi$gw_dpi
source "$gw_dpi_root/scripts/wine-env.sh"

gw_dpi_value=$(printf '0x%x' "$gw_dpi")
if ! "$WINE" reg query 'HKCU\Control Panel\Desktop' /v LogPixels </dev/null 2>/dev/null | grep -qi "$gw_dpi_value"; then
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$gw_dpi" /f </dev/null >/dev/null 2>&1 || true
  "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD \
    /d "$gw_dpi" /f </dev/null >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1 || true
  "$WINE" wineboot </dev/null >/dev/null 2>&1 || true
  gw_no_crash_debugger
fi
export GW_EXPECT_DPI=$gw_dpi

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ $# -gt 0 ]; then
  "$WINE" "$@"
  exit $?
fi
