#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  libgtest-dev libgmock-dev libbenchmark-dev
  libglib2.0-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libicu-dev
  libpng-dev libturbojpeg0-dev liblcms2-dev libcairo2-dev
  libx11-dev libxi-dev libxrandr-dev libxcursor-dev libxfixes-dev libxext-dev
  xvfb openbox xauth x11-utils
  fonts-inter fonts-jetbrains-mono fonts-dejavu-core
  fonts-ebgaramond-extra python3-fonttools woff2
  libjpeg-turbo-progs netpbm
  pulseaudio libpulse-dev
  sox ffmpeg
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libswscale-dev
  libavfilter-dev
  nlohmann-json3-dev rapidjson-dev
  libpugixml-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

# Font faces the editor ships that Debian does not package come from the npm
# registry, pinned (with their digests) by reelmint/assets/fonts/package-lock.json.
# Package scripts are never run; the build only reads the font files.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fonts="$root/reelmint/assets/fonts"
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing npm"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi
if [[ ! -f "$fonts/node_modules/.package-lock.json" || "$fonts/package-lock.json" -nt "$fonts/node_modules/.package-lock.json" ]]; then
  echo "setup: installing the shipped font packages"
  (cd "$fonts" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
else
  echo "setup: font packages present"
fi
