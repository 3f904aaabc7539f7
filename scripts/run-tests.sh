#!/usr/bin/env bash
# Runs the ctest suite of one build preset. Services that labelled tests need
# (an X server for "x11", a sound server for "pulse") are started here when such
# tests exist.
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
  trap stop_pulse EXIT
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

if has_tests_labelled pulse; then start_pulse; fi

ctest --preset "$preset" --timeout 120
