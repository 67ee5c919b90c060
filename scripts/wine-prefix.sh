# Sourced: the private Wine prefix every script of the project runs Windows programs in
# (GW_WINEPREFIX, default build/wineprefix). Creates it on first use, without a crash debugger.
gw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${GW_WINEPREFIX:-$gw_root/build/wineprefix}
export WINE=/usr/lib/wine/wine64
# No Mono or Gecko installers during prefix creation: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
  # No crash debugger: a crashing program must end (and a test fail), not wait in winedbg.
  "$WINE" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f </dev/null >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
fi
