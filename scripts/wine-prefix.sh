# Sourced: the private Wine prefix every script of the project runs Windows programs in
# (GW_WINEPREFIX, default build/wineprefix). Creates it on first use, without a crash debugger.
# GW_WINE_ARCH=i686 selects 32-bit Wine instead, in a 32-bit prefix of its own (default
# build/wineprefix-i686): it runs through qemu's emulator (scripts/setup --i686), where every
# program starts and runs many times slower, so its prefix is made once and kept.
gw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
if [ "${GW_WINE_ARCH:-x86_64}" = i686 ]; then
  export WINEARCH=win32
  export WINEPREFIX=${GW_WINEPREFIX:-$gw_root/build/wineprefix-i686}
  export WINE=/usr/lib/wine/wine
  # No Mono or Gecko installers; no desktop menu entries. And no crash debugger (see below): a
  # disabled program cannot start, and the override is no registry value that wineboot restores,
  # so no extra program start (slow under the emulator) is spent on writing it.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d}
  # The emulator's default processor has AVX and AVX2, whose emulation in qemu 7.2 computes wrong
  # results: Mesa's 256-bit drawing code draws bands into white pictures (the loading text's rows
  # wrap from bright to dark every dozen rows, which also moved its bright top 6 pixels down),
  # and a bare DirectSound tone ends in a stray fault within seconds. A processor without AVX
  # makes every 32-bit library choose its SSE code, and both are gone. (Without the 64-bit
  # features the emulator cannot give a 32-bit program and warns about at every start.)
  export QEMU_CPU=${QEMU_CPU:-Nehalem,-lm,-syscall}
  # Mesa's rasterizer threads run one at a time under the emulator anyway; drawing in the
  # calling thread leaves fewer threads for it to get wrong.
  export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
else
  export WINEPREFIX=${GW_WINEPREFIX:-$gw_root/build/wineprefix}
  export WINE=/usr/lib/wine/wine64
  # No Mono or Gecko installers during prefix creation: nothing here needs them.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
fi

# Two faults of the emulator are mended by small libraries preloaded into the 32-bit programs
# (scripts/i686/*.c, one library each). It ignores MAP_FIXED_NOREPLACE, which costs every 32-bit
# program start about a minute (mmap_noreplace.c). And it leaves the trap number of the faults it
# reports at -1, so Wine takes every access fault for an unknown trap and ends the process even
# where it would have handled the fault (fault_trap_number.c). They run in the i686 prefix, and a
# 64-bit prefix runs some 32-bit programs too while wineboot sets up its 32-bit side. The loader's
# $LIB picks the 32-bit build for them and an empty 64-bit one for every 64-bit program that
# inherits the variable.
if [ -x /usr/lib/wine/wine ] && [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && command -v gcc >/dev/null 2>&1; then
  gw_preload=$gw_root/build/i686-preload
  for gw_preload_source in "$gw_root"/scripts/i686/*.c; do
    gw_preload_name=gw_$(basename "$gw_preload_source" .c).so
    if [ ! -f "$gw_preload/lib/i386-linux-gnu/$gw_preload_name" ] ||
       [ "$gw_preload_source" -nt "$gw_preload/lib/i386-linux-gnu/$gw_preload_name" ]; then
      mkdir -p "$gw_preload/lib/i386-linux-gnu" "$gw_preload/lib/x86_64-linux-gnu"
      # Built beside and renamed, so that a script starting meanwhile never preloads half a file.
      gcc -O2 -fPIC -shared -nostdlib -x c /dev/null -o "$gw_preload/lib/x86_64-linux-gnu/$gw_preload_name.$$" &&
        mv -f "$gw_preload/lib/x86_64-linux-gnu/$gw_preload_name.$$" "$gw_preload/lib/x86_64-linux-gnu/$gw_preload_name"
      gcc -m32 -O2 -fPIC -shared -nostdlib "$gw_preload_source" -o "$gw_preload/lib/i386-linux-gnu/$gw_preload_name.$$" &&
        mv -f "$gw_preload/lib/i386-linux-gnu/$gw_preload_name.$$" "$gw_preload/lib/i386-linux-gnu/$gw_preload_name"
    fi
    case "${LD_PRELOAD:-}" in
      *"$gw_preload_name"*) ;;
      *) export LD_PRELOAD="$gw_preload/\$LIB/$gw_preload_name${LD_PRELOAD:+ $LD_PRELOAD}" ;;
    esac
  done
fi

# No crash debugger: a crashing program must end at once (and its test fail), not wait in
# winedbg until a timeout. Without a Debugger value Wine falls back to winedbg, so the value names
# a program that does not exist: starting it fails and the crashed process ends. Wine's own
# start-up (wineboot) writes the value back when it updates the prefix, so callers set it again
# after running wineboot.
gw_no_crash_debugger() {
  case ";$WINEDLLOVERRIDES" in *[\;,]winedbg.exe[,=]*) return 0 ;; esac
  "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ \
    /d no-crash-debugger /f </dev/null >/dev/null 2>&1 || true
}

mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Under qemu's emulator the first start-up of a 32-bit prefix now and then stops making
  # progress for good (every process idle): give it ten minutes, then start over once.
  for attempt in 1 2; do
    if timeout 600 "$WINE" wineboot -i </dev/null >/dev/null 2>&1; then break; else status=$?; fi
    [ "$status" -eq 124 ] || break
    wineserver -k 2>/dev/null || true
    if [ "$attempt" -eq 1 ]; then rm -rf "$WINEPREFIX"; fi
  done
  gw_no_crash_debugger
  wineserver -k 2>/dev/null || true
fi
