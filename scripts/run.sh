#!/usr/bin/env bash
# The system's main job: the communication server on a demo installation,
# with the controller simulator playing the demo site's controllers and one
# management client watching it.
#
#   set-up (Debian packages) -> Release build in build/release
#   -> demo installation in ./demo (embedded database, seed rows, sample site)
#   -> gvsim (serial pty, TCP collector, UDP units) + random traffic with alarms
#   -> with a display: the gvserver window, then the gvclient window once the
#      server's client links are open
#   -> without one: headless gvserver and gvcli watching as a client, their
#      lines marked "server |" and "client |"
#
# Ctrl+C stops everything. Environment overrides (optional):
#   GV_DEMO_PASSWORD: the demo operator's password, when it is no longer the
#                     seeded one (the server window asks for a new one at the first log-in)
#   GV_DEMO_TCP_PORT (7110), GV_DEMO_UDP_PORT (2048): the simulator's ports
#   GV_SERVER_ARGS: further gvserver options (see gvserver --help)
#   GV_JOBS: build jobs
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh

build=$root/build/release
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGV_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"${GV_JOBS:-$(nproc)}" --target gvserver gvsim gvdemo gvcli gvclient

gvserver=$build/server/app/gvserver
gvsim=$build/tools/simulator/gvsim
gvdemo=$build/server/app/gvdemo
gvcli=$build/tools/gvcli/gvcli
gvclient=$build/client/app/gvclient
demo=$root/demo
tcp_port=${GV_DEMO_TCP_PORT:-7110}
udp_port=${GV_DEMO_UDP_PORT:-2048}
password=${GV_DEMO_PASSWORD:-Ridara}
windows=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then windows=1; fi

exec 3<&0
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
  operator user id Tavrin, password Ridara (the seeded system user; GV_DEMO_PASSWORD once changed)
  simulator: serial bus 0 on $pty, TCP collector 127.0.0.1:$tcp_port, UDP units 127.0.0.1:$udp_port,
             control socket 127.0.0.1:$control (e.g. echo "swipe 0 1 00 100001" | nc 127.0.0.1 $control)
MSG
if [ "$windows" = 1 ]; then
  cat <<MSG
The server window comes first. Its log-in is filled in: press Enter. At the
first log-in it asks for a new password for Tavrin (the seeded one is
published): type one twice and press OK; later runs take it from GV_DEMO_PASSWORD.
Then the two port dialogs come filled in (bus 0 on $pty, bus 1 None): press
Enter in each. Transactions follow in the server window.
Once the server's client links are open the client window starts: log in as
Tavrin with that password and data source "GvcsClient" (the demo's database).
Its lists show the same live transactions; to pulse a door open, double-click
a door in the door list and press "Pulse Door Open" (or Download > Pulse Door Open).
Closing the server window, or Ctrl+C here, stops everything.
MSG
else
  cat <<MSG
No display: gvserver runs headless and gvcli watches it as a client; each
prints every transaction as a line ("server |", "client |").
The client takes commands typed here: "smd 0 1 O0 1" and Enter pulses door
"Entrance D1" open (bus 0, unit 1, door character 1 = the first door); the
server's answer (1: queued) and the outcome ("D3", then "F3" or "E3") follow.
Ctrl+C stops everything.
MSG
fi

# mark PREFIX: copies its input with PREFIX on each line. Ctrl+C does not end
# it, so the server's last lines ("SH", "SJ") still get through as it stops.
mark() {
  trap '' INT
  exec sed -u "s/^/$1/"
}

# The client links stay on loopback: the demo operator may keep the published seed password.
server_args=(--folder "$demo" --user Tavrin --bus0 "$pty" --bus1 none --client-address 127.0.0.1
  --collector-port "$tcp_port" --udp-remote-port "$udp_port")
# shellcheck disable=SC2206
extra_args=(${GV_SERVER_ARGS:-})
if [ "$windows" = 1 ]; then
  GV_SERVER_PASSWORD=$password "$gvserver" "${server_args[@]}" "${extra_args[@]}" &
  server=$!
else
  GV_SERVER_PASSWORD=$password "$gvserver" --headless "${server_args[@]}" "${extra_args[@]}" \
    > >(mark 'server | ') &
  server=$!
fi
pids=("$server" "${pids[@]}")

# The client links are open once the server's command port (6189 unless
# GV_SERVER_ARGS moves it) is bound on 127.0.0.1.
command_port=6189
for ((i = 0; i < ${#extra_args[@]}; ++i)); do
  case "${extra_args[i]}" in
    --command-port) command_port=${extra_args[i + 1]:-6189} ;;
    --command-port=*) command_port=${extra_args[i]#*=} ;;
  esac
done
links_open() {
  local hex
  hex=$(printf '0100007F:%04X' "$command_port")
  awk -v a="$hex" '$2 == a { found = 1 } END { exit !found }' /proc/net/udp
}

if [ "$windows" = 1 ]; then
  # The client's first log-in must reach the server: start it when the links are open.
  (
    while kill -0 "$server" 2>/dev/null && ! links_open; do sleep 0.5; done
    kill -0 "$server" 2>/dev/null || exit 0
    exec "$gvclient" --folder "$demo" --local-address 127.0.0.2
  ) &
  pids+=($!)
else
  # The commands typed at the terminal go to the client (a background job would read nothing).
  "$gvcli" -s 127.0.0.1 -l 127.0.0.2 -u Tavrin -p "$password" --wait-server 60 watch --commands \
    <&3 > >(mark 'client | ') 2>&1 &
  pids+=($!)
fi

status=0
wait "$server" || status=$?
pids=("${pids[@]:1}")
stop_all
# 130/143: stopped by Ctrl+C or TERM after a clean server stop.
if [ "$status" -ne 0 ] && [ "$status" -ne 130 ] && [ "$status" -ne 143 ]; then
  echo "run: gvserver ended with status $status" >&2
  if [ "$windows" = 0 ]; then
    echo "run: if the demo operator's password was changed, give it: GV_DEMO_PASSWORD=... bash scripts/run.sh" >&2
  fi
  exit "$status"
fi
exit 0
