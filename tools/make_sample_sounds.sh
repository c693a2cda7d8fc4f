#!/usr/bin/env bash
# Regenerates the game's sample sounds from the repository's own texts:
#   - the voices of the shipped dialogues, spoken by espeak-ng in Spanish,
#     English and German: one clip per dialogue and language holding all its
#     lines in order (resources/KeMuAudio/Voces/<dialogue>_<es|en|de>.ogg), and
#     the translations' voiceES/voiceEN/voiceDE pointed at them;
#   - the eight interface effects (resources/KeMuAudio/Sfx/*.ogg), synthesised
#     by sox, and the sound set naming them (resources/KemuSfxSet.json);
#   - the looping menu theme (resources/KeMuAudio/Musica/tema_aventura.ogg).
#
#   tools/make_sample_sounds.sh
#
# Needs espeak-ng and sox with its Vorbis format (Debian: apt-get install
# espeak-ng sox libsox-fmt-base). sox runs in its repeatable mode, so running
# the script again over unchanged texts rewrites the same bytes.
set -euo pipefail

fail() {
  echo "make_sample_sounds: $*" >&2
  exit 2
}
command -v espeak-ng >/dev/null || fail "espeak-ng is missing; install it with: sudo apt-get install espeak-ng"
command -v sox >/dev/null || fail "sox is missing; install it with: sudo apt-get install sox libsox-fmt-base"
command -v python3 >/dev/null || fail "python3 is missing; install it with: sudo apt-get install python3"
sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* vorbis' ||
  fail "sox cannot write OGG Vorbis; install it with: sudo apt-get install libsox-fmt-base"

root=$(cd "$(dirname "$0")/.." && pwd)
res=$root/resources
voices=$res/KeMuAudio/Voces
effects=$res/KeMuAudio/Sfx
music=$res/KeMuAudio/Musica
mkdir -p "$voices" "$effects" "$music"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# -R: fixed seeds and stream serials, so outputs only change with their inputs.
sx() { sox -R -V1 "$@"; }
seconds() { soxi -D "$1"; }

# ---------------------------------------------------------------- voices ----
# Speaking rate in words per minute: brisk, since the game waits for each
# voice before the next line, but still clear for a child.
readonly speech_rate=180
readonly line_gap=0.35  # seconds of silence between two lines of one clip

# The dialogue texts, one file per line: $tmp/<stem>_<lang>_<n>.txt, and a job
# list "<stem> <lang> <espeak voice> <pitch> <line count>".
python3 - "$res" "$tmp" >"$tmp/jobs" <<'PY'
import json, pathlib, re, sys

res, tmp = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
# The rich-text tags labels strip; anything else in angle brackets stays, as on screen.
TAGS = re.compile(r"</?(?:b|i)>|<color=[^>]*>|</color>|<size=[^>]*>|</size>", re.IGNORECASE)
# Each speaker keeps one espeak variant and pitch in every language.
SPEAKERS = {
    "Nubaro": ("m3", 62),
    "Doña Aurelia": ("f2", 48),
    "Bruno": ("m1", 40),
    "Doctora Coral": ("f4", 62),
    "Sargento Honorato": ("m7", 32),
}
DEFAULT_SPEAKER = ("m2", 50)

def plain(text):
    return " ".join(TAGS.sub("", text).split())

sources = {}
for path in sorted((res / "KeMuDialogues").glob("*.json")):
    dialogue = json.loads(path.read_text(encoding="utf-8"))
    sources[dialogue.get("id", path.stem)] = (path.stem, dialogue)

for path in sorted((res / "KeMuLocalization" / "Dialogues").glob("*.json")):
    translation = json.loads(path.read_text(encoding="utf-8"))
    source_id = translation.get("sourceDialogue", "")
    if source_id not in sources:
        sys.exit(f"{path}: sourceDialogue {source_id!r} names no dialogue of KeMuDialogues/")
    stem, dialogue = sources[source_id]
    spanish = [line.get("text", "") for line in dialogue.get("lines", [])]
    translated = translation.get("lines", [])
    variant, pitch = SPEAKERS.get(dialogue.get("characterName", ""), DEFAULT_SPEAKER)
    for lang, field in (("es", None), ("en", "textEN"), ("de", "textDE")):
        texts = []
        for i, original in enumerate(spanish):
            # A blank translation shows the Spanish line, so the voice says that.
            own = translated[i].get(field, "") if field and i < len(translated) else ""
            texts.append(plain(own or original))
        for i, text in enumerate(texts):
            (tmp / f"{stem}_{lang}_{i}.txt").write_text(text + "\n", encoding="utf-8")
        print(stem, lang, f"{lang}+{variant}", pitch, len(texts))
PY

# One clip: the lines spoken in turn with a short gap, leading and trailing
# silence trimmed, peaks at -1 dBFS; mono Vorbis at 22050 Hz.
speak_clip() {
  local stem=$1 lang=$2 voice=$3 pitch=$4 count=$5 parts=() i
  for ((i = 0; i < count; i++)); do
    espeak-ng -v "$voice" -p "$pitch" -s "$speech_rate" -b 1 -f "$tmp/${stem}_${lang}_$i.txt" \
      -w "$tmp/line.wav"
    sx "$tmp/line.wav" -r 22050 -c 1 "$tmp/line_$i.wav" silence 1 0.02 -45d reverse silence 1 0.02 -45d reverse
    if ((i > 0)); then parts+=("$tmp/gap.wav"); fi
    parts+=("$tmp/line_$i.wav")
  done
  sx "${parts[@]}" -C 0 "$tmp/voice.ogg" fade q 0.01 reverse fade q 0.03 reverse gain -n -1
  mv "$tmp/voice.ogg" "$voices/${stem}_${lang}.ogg"
}

sx -n -r 22050 -c 1 "$tmp/gap.wav" trim 0 "$line_gap"
made=()
while read -r stem lang voice pitch count; do
  speak_clip "$stem" "$lang" "$voice" "$pitch" "$count"
  made+=("${stem}_${lang}.ogg")
done <"$tmp/jobs"
# Clips of dialogues that no longer exist go.
for clip in "$voices"/*.ogg; do
  if [[ -e $clip && " ${made[*]} " != *" $(basename "$clip") "* ]]; then rm -f "$clip"; fi
done

# Point each translation at its clips, editing only the three voice values so
# the authored layout of the file stays as it is.
python3 - "$res" <<'PY'
import json, pathlib, re, sys

res = pathlib.Path(sys.argv[1])
ids = {}
for path in (res / "KeMuDialogues").glob("*.json"):
    ids[json.loads(path.read_text(encoding="utf-8")).get("id", path.stem)] = path.stem
for path in sorted((res / "KeMuLocalization" / "Dialogues").glob("*.json")):
    text = path.read_text(encoding="utf-8")
    stem = ids[json.loads(text)["sourceDialogue"]]
    for field, lang in (("voiceES", "es"), ("voiceEN", "en"), ("voiceDE", "de")):
        pattern = re.compile(r'("%s"\s*:\s*)"(?:[^"\\]|\\.)*"' % field)
        if not pattern.search(text):
            sys.exit(f"{path}: no \"{field}\" field to fill")
        text = pattern.sub(lambda m: f'{m.group(1)}"KeMuAudio/Voces/{stem}_{lang}"', text, count=1)
    json.loads(text)  # still one JSON document
    path.write_text(text, encoding="utf-8")
PY

# --------------------------------------------------------------- effects ----
# Mono, 44100 Hz, each with its own fades and peaks at -3 dBFS, so the sound
# set's volumes alone decide their levels and nothing clips.
#   effect NAME SOX-INPUTS...   (files, mixed with -m and -v where there are several)
effect() {
  local name=$1
  shift
  sx "$@" -C 4 "$tmp/effect.ogg" gain -n -3
  mv "$tmp/effect.ogg" "$effects/$name.ogg"
}
# Renders synthesised sound to a mono 44100 Hz file: render FILE EFFECTS...
render() { sx -n -r 44100 -c 1 "$@"; }

# seleccion: a short bright click.
render "$tmp/click.wav" synth 0.05 sine 2600:900 fade q 0.001 0.05 0.04
effect seleccion "$tmp/click.wav"

# ganar: a rising major arpeggio, its top note left to ring.
render "$tmp/rise.wav" \
  synth 0.09 triangle C5 fade q 0.004 0.09 0.03 : synth 0.09 triangle E5 fade q 0.004 0.09 0.03 : \
  synth 0.09 triangle G5 fade q 0.004 0.09 0.03 : synth 0.35 triangle C6 fade q 0.004 0.35 0.3
effect ganar "$tmp/rise.wav"

# perder: a falling arpeggio ending low and sagging.
render "$tmp/fall.wav" \
  synth 0.13 triangle G4 fade q 0.004 0.13 0.04 : synth 0.13 triangle E4 fade q 0.004 0.13 0.04 : \
  synth 0.13 triangle C4 fade q 0.004 0.13 0.04 : synth 0.34 triangle G3:E3 fade q 0.004 0.34 0.3
effect perder "$tmp/fall.wav"

# insuficiente: a low, rough buzz.
render "$tmp/buzz.wav" synth 0.32 sawtooth 110 tremolo 22 70 lowpass 1800 fade q 0.01 0.32 0.06
effect insuficiente "$tmp/buzz.wav"

# desbloqueado: a two-note bell, each note decaying with an overtone.
render "$tmp/bell1.wav" synth 0.8 sine E6 fade l 0.002 0.8 0.78
render "$tmp/bell1o.wav" synth 0.8 sine E7 fade l 0.002 0.8 0.79
render "$tmp/bell2.wav" synth 0.68 sine B6 fade l 0.002 0.68 0.66 pad 0.12
render "$tmp/bell2o.wav" synth 0.68 sine B7 fade l 0.002 0.68 0.67 pad 0.12
effect desbloqueado -m -v 1 "$tmp/bell1.wav" -v 0.3 "$tmp/bell1o.wav" -v 0.9 "$tmp/bell2.wav" \
  -v 0.25 "$tmp/bell2o.wav"

# bloqueado: a dull thud, a dropping low tone under muffled noise.
render "$tmp/thud_tone.wav" synth 0.18 sine 120:45 fade q 0.002 0.18 0.15
render "$tmp/thud_noise.wav" synth 0.18 brownnoise lowpass 250 fade q 0.002 0.18 0.16
effect bloqueado -m -v 1 "$tmp/thud_tone.wav" -v 0.5 "$tmp/thud_noise.wav"

# pieza_colocada: a crisp snap.
render "$tmp/snap_noise.wav" synth 0.07 whitenoise bandpass 3200 1.2q fade q 0.0005 0.07 0.066
render "$tmp/snap_tick.wav" synth 0.07 sine 1400 fade q 0.0005 0.07 0.06
effect pieza_colocada -m -v 1 "$tmp/snap_noise.wav" -v 0.4 "$tmp/snap_tick.wav"

# botella_reventada: a pop, a fast downward sweep with a burst of air.
render "$tmp/pop_tone.wav" synth 0.12 sine 900:160 fade q 0.001 0.12 0.1
render "$tmp/pop_air.wav" synth 0.03 whitenoise highpass 2000 fade q 0.0005 0.03 0.028 pad 0 0.09
effect botella_reventada -m -v 1 "$tmp/pop_tone.wav" -v 0.35 "$tmp/pop_air.wav"

cat >"$res/KemuSfxSet.json" <<'JSON'
{
  "seleccion": "KeMuAudio/Sfx/seleccion",
  "ganar": "KeMuAudio/Sfx/ganar",
  "perder": "KeMuAudio/Sfx/perder",
  "insuficiente": "KeMuAudio/Sfx/insuficiente",
  "desbloqueado": "KeMuAudio/Sfx/desbloqueado",
  "bloqueado": "KeMuAudio/Sfx/bloqueado",
  "piezaColocada": "KeMuAudio/Sfx/pieza_colocada",
  "botellaReventada": "KeMuAudio/Sfx/botella_reventada",
  "volSeleccion": 0.8,
  "volGanar": 1,
  "volPerder": 1,
  "volInsuficiente": 0.9,
  "volDesbloqueado": 1,
  "volBloqueado": 0.9,
  "volPieza": 0.7,
  "volBotella": 0.6
}
JSON

# ----------------------------------------------------------------- theme ----
# A cheerful tune in C major at 120 beats a minute: twelve bars of 4/4 (24 s),
# ending on the dominant that leads back into the first bar. Notes are
# "<name>:<beats>", "r" a rest; every note fades in and out on its own, so the
# loop point falls between two silences.
readonly beat=0.5
melody=(
  G4:.5 C5:.5 E5:1 G5:1 E5:1      A5:1 G5:.5 E5:.5 C5:2         F5:1 A5:1 G5:.5 F5:.5 E5:1
  D5:1 E5:.5 F5:.5 G5:2           G4:.5 C5:.5 E5:1 G5:1 C6:1    B5:.5 A5:.5 G5:.5 E5:.5 A5:2
  F5:1 D5:1 B4:1 D5:1             C5:2 r:1 G4:1                 A4:.5 C5:.5 F5:1 A5:1 F5:1
  G5:1 E5:.5 C5:.5 G4:2           D5:.5 E5:.5 F5:.5 A5:.5 G5:1 F5:1   E5:1 D5:1 B4:1 G4:1
)
# Bars' chords, as the three tones the arpeggio cycles; bar 7 changes halfway.
chords=("C4,E4,G4" "A3,C4,E4" "F3,A3,C4" "G3,B3,D4" "C4,E4,G4" "A3,C4,E4" "A3,D4,F4/G3,B3,D4"
        "C4,E4,G4" "F3,A3,C4" "C4,E4,G4" "A3,D4,F4" "G3,B3,F4")
bass=(C3:2 G2:2 A2:2 E3:2 F2:2 C3:2 G2:2 D3:2 C3:2 G2:2 A2:2 E3:2
      D3:2 G2:2 C3:2 G2:2 F2:2 C3:2 C3:2 G2:2 D3:2 A2:2 G2:2 B2:2)

# Writes one voice of the tune: $1 file, $2 wave form, $3 share of each note
# that fades out, then the notes.
voice_track() {
  local out=$1 wave=$2 release=$3 chain=() note name beats len
  shift 3
  for note in "$@"; do
    name=${note%%:*} beats=${note##*:}
    len=$(awk -v b="$beats" -v s="$beat" 'BEGIN { printf "%.4f", b * s }')
    ((${#chain[@]})) && chain+=(:)
    if [[ $name == r ]]; then
      chain+=(synth "$len" sine 440 vol 0)
    else
      chain+=(synth "$len" "$wave" "$name" fade q 0.006 "$len"
              "$(awk -v l="$len" -v r="$release" 'BEGIN { printf "%.4f", l * r }')")
    fi
  done
  render "$out" "${chain[@]}"
}

arpeggio=()
for chord in "${chords[@]}"; do
  halves=("${chord%%/*}" "${chord##*/}")  # the same chord twice when it does not change
  for half in "${halves[@]}"; do
    IFS=, read -r low mid high <<<"$half"
    arpeggio+=("$low:.5" "$mid:.5" "$high:.5" "$mid:.5")
  done
done

voice_track "$tmp/melody.wav" triangle 0.45 "${melody[@]}"
voice_track "$tmp/arpeggio.wav" square 0.7 "${arpeggio[@]}"
voice_track "$tmp/bass.wav" sine 0.35 "${bass[@]}"
# The shaker: a short burst of filtered noise on every off-beat.
render "$tmp/shake.wav" synth 0.25 sine 440 vol 0 : \
  synth 0.05 whitenoise highpass 5000 fade q 0.002 0.05 0.045 pad 0 0.2
sx "$tmp/shake.wav" "$tmp/shaker.wav" repeat 47
for part in arpeggio bass shaker; do
  [[ $(soxi -s "$tmp/$part.wav") == $(soxi -s "$tmp/melody.wav") ]] ||
    fail "the theme's $part does not last as long as its melody; check the bars above"
done

# Stereo: the melody a little left, the arpeggio a little right, bass and
# shaker in the middle. The reverb runs over two rounds of the tune and the
# second is kept, so the tail of the last bar already sounds at the start and
# the loop has no seam.
sx -M "$tmp/melody.wav" "$tmp/arpeggio.wav" "$tmp/bass.wav" "$tmp/shaker.wav" "$tmp/dry.wav" \
  remix 1v0.60,2v0.10,3v0.55,4v0.10 1v0.40,2v0.16,3v0.55,4v0.12
sx "$tmp/dry.wav" "$tmp/dry.wav" "$tmp/twice.wav" reverb 30 50 60
loop_frames=$(soxi -s "$tmp/dry.wav")
# Quiet: -24 dB RMS with peaks at -14 dBFS, a little below a voice at full
# level (the clips average -18 to -22 dB RMS), so ducked to a quarter under a
# voice it sits 14 dB or more beneath it.
sx "$tmp/twice.wav" -C 3 "$tmp/theme.ogg" trim "${loop_frames}s" "${loop_frames}s" gain -n -14
mv "$tmp/theme.ogg" "$music/tema_aventura.ogg"

# --------------------------------------------------------------- summary ----
for lang in es en de; do
  total=0
  for clip in "$voices"/*_"$lang".ogg; do
    total=$(awk -v t="$total" -v s="$(seconds "$clip")" 'BEGIN { printf "%.2f", t + s }')
  done
  echo "voices ($lang): ${total} s"
done
echo "theme: $(seconds "$music/tema_aventura.ogg") s"
du -sh "$res/KeMuAudio" | awk '{ print "KeMuAudio: " $1 }'
