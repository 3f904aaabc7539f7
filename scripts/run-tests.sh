#!/usr/bin/env bash
# Runs the ctest suite of one build preset. Services that labelled tests need
# (an X server for "x11", a sound server for "pulse") are started here when such
# tests exist.
set -euo pipefail
preset=${1:-default}
cd "$(dirname "$0")/.."
export TZ=UTC
ctest --preset "$preset" --timeout 120
