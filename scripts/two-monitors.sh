#!/usr/bin/env bash
# Sourced instead of wine-env.sh: runs Windows programs on two monitors side by side.
#
#   source scripts/two-monitors.sh && "$WINE" build/x86_64/e2e_tests.exe --gtest_filter='TwoMonitors*'
#
# Run as a program, it runs one Windows program under Wine on the two monitors and exits with its
# status (0 with a note when the monitors cannot be made):
#
#   scripts/two-monitors.sh build/x86_64/e2e_tests.exe --gtest_filter='TwoMonitors*'
#
# Xvfb cannot place two heads side by side, so this starts Xorg with the dummy video driver: two
# screens, 1024 x 768 on the left and 800 x 600 on its right, joined by Xinerama into one desktop
# of 1824 x 768. Wine must not ask XRandR (which sees one big output) but Xinerama, so the run
# gets its own Wine prefix (GW_WINEPREFIX, default build/wineprefix-two-monitors) with the X11
# driver told so: the caller's prefix with "-two-monitors" added (build/wineprefix-two-monitors,
# build/wineprefix-i686-two-monitors for 32-bit Wine), as a 32-bit and a 64-bit run cannot share
# one. Everything is stopped again when the shell exits. GW_TWO_MONITORS is set to 1 when both
# monitors are up; when Xorg cannot start it stays unset and the caller can skip.
gw_two_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${GW_WINE_ARCH:-x86_64}" = i686 ]; then
  gw_two_base=${GW_WINEPREFIX:-$gw_two_root/build/wineprefix-i686}
else
  gw_two_base=${GW_WINEPREFIX:-$gw_two_root/build/wineprefix}
fi
export GW_WINEPREFIX=$gw_two_base-two-monitors
unset GW_TWO_MONITORS

gw_two_dir=$(mktemp -d /tmp/gw-two-monitors.XXXXXX)
mkdir -p "$gw_two_dir/conf.d"
cat > "$gw_two_dir/xorg.conf" <<'XORG'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "Card0"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Device"
  Identifier "Card1"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Monitor"
  Identifier "Monitor0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Option "PreferredMode" "1024x768"
EndSection
Section "Monitor"
  Identifier "Monitor1"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
  Option "PreferredMode" "800x600"
EndSection
Section "Screen"
  Identifier "Screen0"
  Device "Card0"
  Monitor "Monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 1024 768
  EndSubSection
EndSection
Section "Screen"
  Identifier "Screen1"
  Device "Card1"
  Monitor "Monitor1"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "800x600"
    Virtual 800 600
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "Layout"
  Screen 0 "Screen0"
  Screen 1 "Screen1" RightOf "Screen0"
  Option "Xinerama" "on"
EndSection
XORG

gw_two_xorg_pid=""
if command -v Xorg >/dev/null 2>&1 && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  # One start at a time chooses its number (see wine-env.sh).
  exec {gw_two_lock}>/tmp/.gw-display.lock
  flock "$gw_two_lock"
  for n in $(seq 141 190); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xorg ":$n" -noreset -nolisten tcp -config "$gw_two_dir/xorg.conf" -configdir "$gw_two_dir/conf.d" \
      -logfile "$gw_two_dir/xorg.log" </dev/null >/dev/null 2>&1 {gw_two_lock}>&- &
    gw_two_xorg_pid=$!
    for _ in $(seq 100); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$n"
      break
    fi
    kill "$gw_two_xorg_pid" 2>/dev/null || true
    gw_two_xorg_pid=""
  done
  exec {gw_two_lock}>&-
fi
if [ -z "$gw_two_xorg_pid" ]; then
  echo "two-monitors: Xorg with the dummy driver could not start (scripts/setup installs it); one monitor only" >&2
fi

source "$gw_two_root/scripts/wine-env.sh"
[ -n "$gw_two_xorg_pid" ] && gw_cleanup+=("kill $gw_two_xorg_pid")
gw_cleanup+=("rm -rf '$gw_two_dir'")

if [ -n "$gw_two_xorg_pid" ]; then
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 || true
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 || true
  # The X11 driver reads these when its processes start: begin again with them in place.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1 || true
  "$WINE" wineboot </dev/null >/dev/null 2>&1 || true
  gw_no_crash_debugger
  export GW_TWO_MONITORS=1
fi

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ $# -gt 0 ]; then
  if [ -z "${GW_TWO_MONITORS:-}" ]; then
    echo "two-monitors: skipped, no second monitor"
    exit 0
  fi
  "$WINE" "$@"
  exit $?
fi
