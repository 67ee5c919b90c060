# Sourced by the scripts that run Windows programs: a private Wine prefix, a display and an
# ALSA file sink for sound. Starts what is missing and stops it again when the shell exits.
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
gw_cleanup=()

gw_on_exit() {
  local c
  for c in "${gw_cleanup[@]}"; do eval "$c" || true; done
}
trap gw_on_exit EXIT

# A display: use the caller's if it answers, else a private Xvfb. Runs that start side by side
# (scripts/test's parallel 32-bit groups) choose one at a time, or two would find the same
# number free and share one server.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  exec {gw_display_lock}>/tmp/.gw-display.lock
  flock "$gw_display_lock"
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    # (The server must not inherit the lock, or it would hold it for as long as it runs.)
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 {gw_display_lock}>&- &
    gw_xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    if xdpyinfo >/dev/null 2>&1; then
      gw_cleanup+=("kill $gw_xvfb_pid")
      break
    fi
    kill "$gw_xvfb_pid" 2>/dev/null || true
  done
  exec {gw_display_lock}>&-
fi

# Sound: everything played goes to a WAV file that tests can read back.
gw_alsa_dir=${GW_ALSA_DIR:-$WINEPREFIX-alsa}
mkdir -p "$gw_alsa_dir"
export GW_SOUND_CAPTURE=${GW_SOUND_CAPTURE:-$gw_alsa_dir/capture.wav}
cat > "$gw_alsa_dir/asoundrc" <<ALSA
</usr/share/alsa/alsa.conf>
pcm.!default { type file; slave.pcm "null"; file "$GW_SOUND_CAPTURE"; format "wav" }
ALSA
export ALSA_CONFIG_PATH=$gw_alsa_dir/asoundrc

# One wineserver for the whole run.
wineserver -p >/dev/null 2>&1 || true
gw_cleanup+=("wineserver -k >/dev/null 2>&1")
# Start Wine's background services now, detached from our output: a service started by the
# first test would inherit ctest's pipes and keep ctest waiting for them to close.
"$WINE" wineboot </dev/null >/dev/null 2>&1 || true
gw_no_crash_debugger
