#!/usr/bin/env bash
# The system's main job: the communication server on a demo installation,
# with the controller simulator playing the demo site's controllers.
#
#   set-up (Debian packages) -> Release build in build/release
#   -> demo installation in ./demo (embedded database, seed rows, sample site)
#   -> gvsim (serial pty, TCP collector, UDP units) + random traffic with alarms
#   -> gvserver (its window when built and a display is there, else headless)
#
# Ctrl+C stops everything. Environment overrides (optional):
#   GV_DEMO_TCP_PORT (7110), GV_DEMO_UDP_PORT (2048): the simulator's ports
#   GV_SERVER_ARGS: further gvserver options (see gvserver --help)
#   GV_JOBS: build jobs
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

build=$root/build/release
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGV_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"${GV_JOBS:-$(nproc)}" --target gvserver gvsim gvdemo gvcli gvclient

gvserver=$build/server/app/gvserver
gvsim=$build/tools/simulator/gvsim
gvdemo=$build/server/app/gvdemo
demo=$root/demo
tcp_port=${GV_DEMO_TCP_PORT:-7110}
udp_port=${GV_DEMO_UDP_PORT:-2048}

mkdir -p "$demo"
"$gvdemo" install --folder "$demo" --sim-script "$demo/gvsim.script"

pids=()
stop_all() {
  trap - INT TERM
  local p
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; exit 130' INT TERM
trap stop_all EXIT

# The simulator: the demo's controllers, a control socket on a free port.
: > "$demo/gvsim.log"
"$gvsim" --no-stdin -e "tcp-port $tcp_port" -e "udp-port $udp_port" --script "$demo/gvsim.script" \
  -e "control 0" >"$demo/gvsim.log" 2>&1 &
pids+=($!)
control=""
for _ in $(seq 100); do
  control=$(awk '$1 == "control" { print $2 }' "$demo/gvsim.log")
  [ -n "$control" ] && break
  if grep -q '^error' "$demo/gvsim.log"; then break; fi
  sleep 0.1
done
if [ -z "$control" ]; then
  echo "run: the simulator did not start:" >&2
  cat "$demo/gvsim.log" >&2
  exit 1
fi
pty=$(awk '$1 == "serial" && $2 == "0" { print $3; exit }' "$demo/gvsim.log")

# Random card swipes at the demo doors, an unknown card now and then and a
# "Door Forced Open" alarm about every half minute.
"$gvdemo" traffic --control-port "$control" >"$demo/traffic.log" 2>&1 &
pids+=($!)

cat <<MSG
Demo installation: $demo
  operator user id Tavrin, password Ridara (the seeded system user)
  simulator: serial bus 0 on $pty, TCP collector 127.0.0.1:$tcp_port, UDP units 127.0.0.1:$udp_port,
             control socket 127.0.0.1:$control (e.g. echo "swipe 0 1 00 100001" | nc 127.0.0.1 $control)
  watch as a client: $build/tools/gvcli/gvcli -s 127.0.0.1 -u Tavrin -p Ridara watch
  management client (with a display): $build/client/app/gvclient --folder $demo --local-address 127.0.0.2
With a display gvserver opens its window: the log-in and the two port dialogs
come filled in from these options (bus 0 on $pty, bus 1 None); press Enter in each.
Transactions follow. Ctrl+C stops everything.
MSG

# shellcheck disable=SC2086
# The client links stay on loopback: the demo operator keeps the published seed password.
GV_SERVER_PASSWORD=Ridara "$gvserver" --folder "$demo" --user Tavrin --bus0 "$pty" --bus1 none \
  --client-address 127.0.0.1 --collector-port "$tcp_port" --udp-remote-port "$udp_port" ${GV_SERVER_ARGS:-} &
server=$!
pids=("$server" "${pids[@]}")
status=0
wait "$server" || status=$?
pids=("${pids[@]:1}")
stop_all
# 130/143: stopped by Ctrl+C or TERM after a clean server stop.
if [ "$status" -ne 0 ] && [ "$status" -ne 130 ] && [ "$status" -ne 143 ]; then
  echo "run: gvserver ended with status $status" >&2
  exit "$status"
fi
exit 0
