#!/usr/bin/env bash
# The main job against the backend program: the sample player signs in, the
# walk's visits are uploaded, the server's total and the session's expiry are
# printed, and the password shows nowhere (output, backend log, data folder).
#   main_job_backend_test.sh KEMU KEMU_BACKEND TRACK WORK_DIR
set -euo pipefail
kemu=$1 backend=$2 track=$3 work=$4
rm -rf "$work" && mkdir -p "$work/data"
backend_pid=
trap '[[ -n "$backend_pid" ]] && kill "$backend_pid" 2>/dev/null; true' EXIT
KEMU_PASSWORD="contrasena-de-prueba-$RANDOM$RANDOM"
export KEMU_PASSWORD
"$backend" > "$work/backend.txt" 2> "$work/backend.log" &
backend_pid=$!
for _ in $(seq 300); do grep -q '^ca-file=' "$work/backend.txt" 2>/dev/null && break; sleep 0.1; done
fact() { sed -n "s/^$1=//p" "$work/backend.txt"; }
[[ -n "$(fact url)" ]] || { echo "kemu-backend did not start"; cat "$work/backend.log"; exit 1; }
timeout 600 "$kemu" --data-dir "$work/data" --frames 4500 --offline --track "$track" --track-speed 12 \
  --backend "$(fact url)" --ca-file "$(fact ca-file)" --login "$(fact email)" > "$work/kemu.txt" 2>&1
expect() {
  grep -qF -- "$1" "$work/kemu.txt" || { echo "the main job did not print '$1':"; cat "$work/kemu.txt"; exit 1; }
}
expect "[Cuenta] Sesion iniciada: jugador 1"
expect "; la sesion vence el 20"
expect "[Cuenta] Puntaje total en el servidor: 300."
if grep -rqF -- "$KEMU_PASSWORD" "$work/kemu.txt" "$work/backend.log" "$work/data"; then
  echo "the password was written out"
  exit 1
fi
echo "signed in, three visits uploaded, total 300"
