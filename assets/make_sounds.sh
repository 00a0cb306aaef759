#!/bin/sh
# Regenerates the game's sounds: synth_sounds.py writes WAV files, sox encodes them as Ogg Vorbis
# into assets/Sounds/. Needs python3 and sox with its Vorbis format (Debian: sox libsox-fmt-all).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/synth_sounds.py" "$work"
mkdir -p "$here/Sounds"
for wav in "$work"/*.wav; do
    name=$(basename "$wav" .wav)
    quality=5
    [ "$name" = music ] && quality=3
    sox "$wav" -C "$quality" "$here/Sounds/$name.ogg"
done
ls -l "$here/Sounds"
