#!/usr/bin/env bash
# The main job against the backend program, twice on one data folder. Each
# run starts on the intro video, which the second may skip. The first run
# signs the sample player in, starts the route, plays the cathedral's
# minigame and is stopped once the guide leads on to the third building; the
# second resumes the guide where it was, visits the other two buildings and
# ends the tour. Every visit's score reaches the server, and the password
# shows nowhere (output, backend log, data folder).
#   main_job_backend_test.sh KEMU KEMU_BACKEND TRACK WORK_DIR
set -euo pipefail
kemu=$1 backend=$2 track=$3 work=$4
rm -rf "$work" && mkdir -p "$work/data"
backend_pid= kemu_pid=
trap '[[ -n "$kemu_pid" ]] && kill "$kemu_pid" 2>/dev/null; [[ -n "$backend_pid" ]] && kill "$backend_pid" 2>/dev/null; true' EXIT
KEMU_PASSWORD="contrasena-de-prueba-$RANDOM$RANDOM"
export KEMU_PASSWORD
"$backend" > "$work/backend.txt" 2> "$work/backend.log" &
backend_pid=$!
for _ in $(seq 300); do grep -q '^ca-file=' "$work/backend.txt" 2>/dev/null && break; sleep 0.1; done
fact() { sed -n "s/^$1=//p" "$work/backend.txt"; }
[[ -n "$(fact url)" ]] || { echo "kemu-backend did not start"; cat "$work/backend.log"; exit 1; }
args=(--data-dir "$work/data" --frames 12000 --offline --track "$track" --track-speed 15
  --backend "$(fact url)" --ca-file "$(fact ca-file)" --login "$(fact email)")
run() {  # run OUTPUT
  timeout 600 "$kemu" "${args[@]}" > "$1" 2>&1
}
expect() {  # expect OUTPUT TEXT
  grep -qF -- "$2" "$1" || { echo "the main job did not print '$2':"; cat "$1"; exit 1; }
}
count() { grep -cF -- "$2" "$1" 2>/dev/null || true; }

# Each run starts on the intro video, which hands over to the map.
# The first run, stopped (as a phone's app is closed) once the guide leads on
# from the second building, whose minigame has closed.
# Started as a plain command, so the pid is timeout's own, which hands the
# signal on to the game; a function run in the background would be a
# subshell whose end leaves the game running beside the second run.
timeout 600 "$kemu" "${args[@]}" > "$work/first.txt" 2>&1 &
kemu_pid=$!
for _ in $(seq 3000); do
  [[ $(count "$work/first.txt" "[Ruta] La guia lleva a Museo Oceanográfico (3/4).") -ge 1 ]] && break
  kill -0 "$kemu_pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$kemu_pid" 2>/dev/null || true
wait "$kemu_pid" || true
kemu_pid=
first=$work/first.txt
# A first start plays the sample to its end with its sound, offers no skip,
# stores that the intro was seen, and only then starts the menu theme, as the
# transition goes on to the map.
heard=$(sed -n 's/^\[Intro\] Sonido del video: \([0-9.]*\) s por la mezcla\.$/\1/p' "$first")
[[ -n "$heard" ]] && awk -v s="$heard" 'BEGIN { exit !(s >= 3.5) }' || {
  echo "the intro's 4 s of sound were to go through the mix, not '$heard' s"; cat "$first"; exit 1; }
expect "$first" "[Intro] Video terminado; se continua a GeoLocalization."
if grep -qF "[Intro] Se puede omitir." "$first"; then echo "a first start was to offer no skip"; cat "$first"; exit 1; fi
if grep -F "[Intro]" "$first" | grep -q "^WARNING"; then echo "the intro was to play without trouble"; cat "$first"; exit 1; fi
grep -qF '"kemu_intro_visto_v1": {"int":1}' "$work/data/prefs.json" || {
  echo "the intro was to be stored as seen"; cat "$work/data/prefs.json"; exit 1; }
ended=$(grep -nF "[Intro] Video terminado" "$first" | head -1 | cut -d: -f1)
theme=$(grep -nF "[Audio] Musica de menu: tema_aventura" "$first" | head -1 | cut -d: -f1)
[[ -n "$theme" && "$theme" -gt "$ended" ]] || { echo "the theme was to start after the video"; cat "$first"; exit 1; }
expect "$first" "[Cuenta] Sesion iniciada: jugador 1"
expect "$first" "; la sesion vence el 20"
expect "$first" "[Ruta] La ruta Monaco-Ville, la roca (ruta_monaco_ville) tiene 4 edificios."
# A first-time player is taken through the menu by the guide's tour.
expect "$first" "[NubaroOnboarding] Paso: Bienvenida"
expect "$first" "[Jugador] Pulsa 'menu-fab' en el menu."
expect "$first" "[Jugador] Pulsa 'btn-ruta-accion' en el menu."
expect "$first" "[NubaroOnboarding] Paso: Despedida"
expect "$first" "[Ruta] Empieza la ruta Monaco-Ville, la roca."
expect "$first" "[Ruta] La guia lleva a Palacio del Príncipe (1/4)."
expect "$first" "[Ruta] Llegada a Palacio del Príncipe."
expect "$first" "[Jugador] Toca Palacio del Príncipe en la pantalla ("
expect "$first" "[Ruta] Dialogo: Sargento Honorato: "
expect "$first" "[Ruta] Visita guardada: Palacio del Príncipe (1/4) para el jugador 1."
expect "$first" "Puntaje guardado en el servidor: edificio 1 = 0"
expect "$first" "[Ruta] Dialogo: Nubaro: "
expect "$first" "[Ruta] La guia lleva a Catedral de Mónaco (2/4)."
expect "$first" "[Ruta] Ruta "
expect "$first" " hasta Catedral de Mónaco."
expect "$first" "[RouteMinigameLauncher] Minijuego 'MinijuegoDeMuestra' abierto en pantalla completa."
expect "$first" "[Ruta] Minijuego abierto en Catedral de Mónaco: MinijuegoDeMuestra, pantalla 2340x1080 (horizontal)."
expect "$first" "[Ruta] Minijuego: Puntos: 0 | Mejor: 0"
expect "$first" "[Ruta] Minijuego: Puntos: 150 | Mejor: 150"
expect "$first" "[Ruta] Visita guardada: Catedral de Mónaco (2/4) para el jugador 1."
expect "$first" "Puntaje guardado en el servidor: edificio 2 = 150"
expect "$first" "[RouteMinigameLauncher] Minijuego cerrado, mapa restaurado."
expect "$first" "[Ruta] De vuelta en el mapa: camara encendida, mapa libre, pantalla 1080x2340 (vertical)."
expect "$first" "[Ruta] La guia lleva a Museo Oceanográfico (3/4)."
if grep -qF "[Ruta] Ruta completada" "$first"; then echo "the first run was to stop mid-route"; cat "$first"; exit 1; fi
# The phone is felt as the vibrator takes each pattern: near the building the
# walk comes to (it starts at the palace's door, which is no approach), the
# guide's arrival, each visit.
expect "$first" "[Vibrador] PuedeInteractuar: Waveform"
expect "$first" "[Vibrador] Llegada: Waveform"
if [[ $(count "$first" "[Vibrador] Exito: Waveform") -ne 2 ]]; then
  echo "the first run's two visits were to vibrate"; grep -F "[Vibrador]" "$first"; exit 1
fi
# The memory guardian watches the map with this machine's figures (Linux has
# no low-memory threshold), in the output and in the forensic file.
expect "$first" "[MapMemoryGuardian] Guardian enlazado al mapa. pss="
real='MEM pss=[1-9][0-9]*MB avail=[1-9][0-9]*MB thr=0MB alloc=[1-9][0-9]*MB gfx=[0-9]+MB tiles='
for where in "$first" "$work/data/kemu_forensics.log"; do
  if [[ $(grep -cE -- "$real" "$where" || true) -lt 2 ]]; then
    echo "no memory breadcrumbs with real figures every 8 s in $where:"; grep -F "MEM " "$where" || true; exit 1
  fi
done

# The second run resumes the guide towards the third building and ends the tour.
second=$work/second.txt
run "$second"
# Seen before: the intro offers the skip (nobody takes it) and plays on to the map.
expect "$second" "[Intro] Se puede omitir."
expect "$second" "[Intro] Video terminado; se continua a GeoLocalization."
expect "$second" "[RouteManager] Retomando la guia que estaba activa antes de cerrarse la app."
expect "$second" "[Ruta] La guia lleva a Museo Oceanográfico (3/4)."
expect "$second" "[Ruta] Visita guardada: Museo Oceanográfico (3/4) para el jugador 1."
expect "$second" "[Ruta] Visita guardada: Fuerte Antoine (4/4) para el jugador 1."
expect "$second" "Puntaje guardado en el servidor: edificio 4 = 0"
expect "$second" "[Ruta] Ruta completada: Monaco-Ville, la roca."
expect "$second" "[Jugador] Ruta completa y puntajes enviados: fin del paseo."
if grep -qF "[Jugador] Pulsa 'btn-ruta-accion'" "$second"; then echo "the guide was to resume by itself"; cat "$second"; exit 1; fi
if grep -qF "[NubaroOnboarding] Paso: Bienvenida" "$second"; then echo "the tour was to be shown once"; cat "$second"; exit 1; fi
for pattern in PuedeInteractuar Llegada Exito Celebracion; do expect "$second" "[Vibrador] $pattern: Waveform"; done
if [[ $(count "$second" "[Vibrador] Celebracion: ") -ne 1 ]]; then
  echo "the tour's end was to be celebrated once"; grep -F "[Vibrador]" "$second"; exit 1
fi
if [[ $(count "$second" "[Ruta] Visita guardada: ") -ne 2 ]]; then
  echo "the second run was to store the two visits left"; cat "$second"; exit 1
fi
if grep -qF "[Ruta] Ruta completada" "$first"; then echo "the first run went on beside the second"; cat "$first"; exit 1; fi
if grep -rqF -- "$KEMU_PASSWORD" "$work/first.txt" "$work/second.txt" "$work/backend.log" "$work/data"; then
  echo "the password was written out"
  exit 1
fi
echo "the intro played, signed in, two visits (one by its minigame), stopped, resumed (the intro skippable), two more visits, the tour ended"
