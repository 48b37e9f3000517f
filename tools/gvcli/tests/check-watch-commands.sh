#!/usr/bin/env bash
# gvcli watch --commands against a headless gvserver (buses closed, a demo
# installation): lines of standard input are sent while the transactions
# keep coming, answers are printed, a line that is no command is refused.
#   check-watch-commands.sh GVSERVER GVCLI GVDEMO
set -uo pipefail
gvserver=$1
gvcli=$2
gvdemo=$3

work=$(mktemp -d /tmp/gv-gvcli.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
waitFor() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

"$gvdemo" install --folder "$work/server" >/dev/null || { echo "FAIL: gvdemo install" >&2; exit 1; }
GV_SERVER_PASSWORD=Ridara "$gvserver" --headless --folder "$work/server" --user Tavrin --bus0 none --bus1 none \
  --client-address 127.0.0.1 --command-port 0 --transaction-port 0 --feed-port -1 --udp-local-ports 0,0 \
  >"$work/server.out" 2>"$work/server.err" &
pids+=($!)
waitFor 60 grep -q 'client links [0-9]*/[0-9]*' "$work/server.err" ||
  { echo "FAIL: the server did not start: $(cat "$work/server.err")" >&2; exit 1; }
ports=$(sed -n 's/.*client links \([0-9]*\)\/\([0-9]*\).*/\1,\2/p' "$work/server.err")

mkfifo "$work/in"
"$gvcli" -s 127.0.0.1 -l 127.0.0.47 --ports "$ports,4010,4489" -u Tavrin -p Ridara --wait-server 30 \
  watch --commands <"$work/in" >"$work/cli.out" 2>"$work/cli.err" &
pids+=($!)
cli=$!
exec 3>"$work/in"
# The log-on shows as the client's own "SG" line; then the commands go.
waitFor 30 grep -q ' SG Log In .*127\.0\.0\.47' "$work/cli.out" || fail "gvcli did not log on: $(cat "$work/cli.err")"
printf 'command SQ1\nnonsense 1 2\nsmd 0 1 O0 0\n' >&3
waitFor 30 grep -q '^.\{20\}E3 Fail to send Pulse Door' "$work/cli.out" ||
  fail "no outcome of the pulse while watching: $(cat "$work/cli.out")"
grep -Eq '^[0-9]{14}$' "$work/cli.out" || fail "no server clock printed for SQ1: $(cat "$work/cli.out")"
grep -q '^1$' "$work/cli.out" || fail "the SMD was not accepted: $(cat "$work/cli.out")"
grep -q ' D3 Send Pulse Door bus 00 unit 01 ' "$work/cli.out" || fail "no D3 line: $(cat "$work/cli.out")"
grep -q '^not a command: nonsense 1 2' "$work/cli.err" || fail "a wrong line was not refused: $(cat "$work/cli.err")"
# The end of its input does not end the watch: a refused log-on from another
# address ("S4", the user is logged on) still reaches it.
exec 3>&-
"$gvcli" -s 127.0.0.1 -l 127.0.0.48 --ports "$ports,4010,4489" -u Tavrin -p wrong command SQ1 >/dev/null 2>&1
waitFor 30 grep -q ' S4 .*127.0.0.48' "$work/cli.out" || fail "the watch ended with its input: $(cat "$work/cli.out")"
kill -0 "$cli" 2>/dev/null || fail "gvcli ended when its input ended"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "gvcli watch --commands: all checks passed"
