#!/usr/bin/env bash
# Re-renders the game's sounds from tools/sounds/: the effects (our own synthesis), the two
# music tracks (note data -> MIDI -> FluidSynth with the General MIDI sound font -> a seamless
# loop) and the audio manager's template. The results are committed; the game never needs
# the tools below. Needs: tools/deps.sh --audio-tools, and a build (cc_soundgen).
set -euo pipefail
cd "$(dirname "$0")/.."
gen=${CC_SOUNDGEN:-build/cc_soundgen}
font=${CC_SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rm -f resources/Audio/Sfx/*.ogg
"$gen" sfx tools/sounds/catalogue.json resources
mkdir -p resources/Audio/Music
for song in GameMusic MenuMusic; do
  seconds=$("$gen" midi "tools/sounds/$song.json" "$tmp/$song.mid")
  fluidsynth -ni -q -g 0.5 -r 48000 -O s16 -T wav -F "$tmp/$song.wav" "$font" "$tmp/$song.mid"
  "$gen" loop "$tmp/$song.wav" "$seconds" "resources/Audio/Music/$song.ogg"
done
du -sh resources/Audio
