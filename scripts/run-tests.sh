#!/usr/bin/env bash
# Runs the ctest suite of one build preset. Services that labelled tests need
# (an X server with a window manager for "x11", a sound server for "pulse")
# are started here when such tests exist, and stopped on exit.
set -euo pipefail
preset=${1:-default}
cd "$(dirname "$0")/.."
export TZ=UTC
# Races inside uninstrumented system libraries that the thread sanitizer
# misreports (used by the tsan preset only).
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}"

has_tests_labelled() {
  ctest --preset "$preset" -N -L "$1" 2>/dev/null | grep -q '^Total Tests: [1-9]'
}

# A private PulseAudio daemon with a null sink as its only output, reachable
# only through a socket in a fresh 0700 folder. It runs as an ordinary
# per-user daemon, also as root (where it warns but works), and keeps its
# cookie and state in that folder rather than in $HOME.
pulse_dir=""
stop_pulse() {
  [[ -n $pulse_dir ]] || return 0
  local pid=""
  [[ -f $pulse_dir/pid ]] && pid=$(<"$pulse_dir/pid")
  if [[ -n $pid ]] && kill "$pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$pulse_dir"
  pulse_dir=""
}
start_pulse() {
  command -v pulseaudio >/dev/null || { echo "run-tests: pulseaudio is not installed (run scripts/setup.sh)" >&2; exit 1; }
  pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/zo-pulse.XXXXXX")
  if ! env HOME="$pulse_dir" PULSE_RUNTIME_PATH="$pulse_dir" PULSE_STATE_PATH="$pulse_dir/state" \
      pulseaudio --daemonize=yes --system=false -n --exit-idle-time=-1 --use-pid-file=yes \
      --log-target="file:$pulse_dir/log" \
      --load="module-native-protocol-unix socket=$pulse_dir/native auth-cookie=$pulse_dir/cookie" \
      --load="module-null-sink sink_name=zo_null sink_properties=device.description=Null"; then
    echo "run-tests: the PulseAudio daemon did not start:" >&2
    cat "$pulse_dir/log" >&2 || true
    exit 1
  fi
  export PULSE_SERVER="unix:$pulse_dir/native" PULSE_COOKIE="$pulse_dir/cookie"
  export PULSE_RUNTIME_PATH="$pulse_dir" PULSE_STATE_PATH="$pulse_dir/state"
}

# A private X server (Xvfb on a display number it picks itself, reachable
# only through its local socket and a fresh cookie) with openbox managing its
# windows, for the tests labelled x11.
x11_dir=""
xvfb_pid=""
wm_pid=""
stop_x11() {
  [[ -n $x11_dir ]] || return 0
  local pid
  for pid in "$wm_pid" "$xvfb_pid"; do
    [[ -n $pid ]] || continue
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  done
  rm -rf "$x11_dir"
  x11_dir=""
}
start_x11() {
  local tool
  for tool in Xvfb openbox xauth mcookie xprop; do
    command -v "$tool" >/dev/null || { echo "run-tests: $tool is not installed (run scripts/setup.sh)" >&2; exit 1; }
  done
  x11_dir=$(mktemp -d "${TMPDIR:-/tmp}/zo-x11.XXXXXX")
  local cookie auth=$x11_dir/auth
  cookie=$(mcookie)
  # The server loads every cookie of its authority file, whatever display
  # number the entry names; the number is known only once it started.
  xauth -q -f "$auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  mkfifo "$x11_dir/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -auth "$auth" 3>"$x11_dir/displayfd" \
    >"$x11_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=""
  if ! read -r -t 20 number <"$x11_dir/displayfd" || [[ -z $number ]]; then
    echo "run-tests: Xvfb did not start:" >&2
    cat "$x11_dir/xvfb.log" >&2 || true
    exit 1
  fi
  xauth -q -f "$auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$auth"
  openbox --sm-disable >"$x11_dir/openbox.log" 2>&1 &
  wm_pid=$!
  # Window-manager behaviour is tested: wait until openbox manages the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "run-tests: openbox did not start:" >&2
  cat "$x11_dir/openbox.log" >&2 || true
  exit 1
}

cleanup() {
  stop_x11
  stop_pulse
}
trap cleanup EXIT
if has_tests_labelled pulse; then start_pulse; fi
if has_tests_labelled x11; then start_x11; fi

ctest --preset "$preset" --timeout 120
