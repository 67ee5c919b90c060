# Sourced: the private Wine prefix every script of the project runs Windows programs in
# (GW_WINEPREFIX, default build/wineprefix). Creates it on first use, without a crash debugger.
gw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${GW_WINEPREFIX:-$gw_root/build/wineprefix}
export WINE=/usr/lib/wine/wine64
# No Mono or Gecko installers during prefix creation: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# No crash debugger: a crashing program must end at once (and its test fail), not wait in
# winedbg until a timeout. Without a Debugger value Wine falls back to winedbg, so the value names
# a program that does not exist: starting it fails and the crashed process ends. Wine's own
# start-up (wineboot) writes the value back when it updates the prefix, so callers set it again
# after running wineboot.
gw_no_crash_debugger() {
  "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ \
    /d no-crash-debugger /f </dev/null >/dev/null 2>&1 || true
}

mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
  gw_no_crash_debugger
  wineserver -k 2>/dev/null || true
fi
