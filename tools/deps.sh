#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# Sourced by play.sh and test.sh; safe to run on its own.
set -euo pipefail

CC_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libbox2d-dev nlohmann-json3-dev
  libgtest-dev libbenchmark-dev
  libopenal-dev libsndfile1-dev
  libsqlite3-dev
  fonts-quicksand fonts-dejavu-core
)

# Only for re-rendering the music with tools/render_audio.sh; neither the build nor the game
# needs them (the rendered files are in resources/Audio/). Install with: deps.sh --audio-tools
CC_AUDIO_TOOL_PACKAGES=(fluidsynth fluid-soundfont-gm sox)

cc_missing_packages() {
  local missing=()
  for p in "${CC_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

cc_install_deps() {
  local missing
  missing=$(cc_missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "error: need root or sudo to install: $missing" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  $sudo apt-get install -y -qq --no-install-recommends $missing
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  if [ "${1:-}" = "--audio-tools" ]; then
    cc_install_deps "${CC_AUDIO_TOOL_PACKAGES[@]}"
  else
    cc_install_deps
  fi
fi
