#!/usr/bin/env bash
# The maintainer scripts of the .deb, run by /bin/sh with a PATH of stubs only
# (every command they call is recorded, none reaches the system):
#   check-maintainer-scripts.sh DEBIAN_DIR
set -uo pipefail

scripts=$1
work=$(mktemp -d /tmp/gv-maint.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for s in postinst prerm postrm; do
  sh -n "$scripts/$s" || fail "$s: syntax"
  [ -x "$scripts/$s" ] || fail "$s is not executable"
done

# stubs DIR USER_EXISTS: the commands the scripts may call; each appends its
# command line to DIR/calls. getent finds the gardova user when USER_EXISTS is 1.
stubs() {
  local dir=$1
  mkdir -p "$dir"
  : >"$dir/calls"
  for c in adduser install systemctl deb-systemd-helper deb-systemd-invoke rm rmdir; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$c" "$dir" >"$dir/$c"
    chmod +x "$dir/$c"
  done
  printf '#!/bin/sh\necho "getent $*" >>"%s/calls"\n[ %s = 1 ]\n' "$dir" "$2" >"$dir/getent"
  chmod +x "$dir/getent"
}
# run SCRIPT USER_EXISTS ARGS...: sets calls to the commands it called, one a line.
calls=""
run() {
  local script=$1 exists=$2
  shift 2
  local dir=$work/$script-$exists-$1
  stubs "$dir" "$exists"
  PATH=$dir /bin/sh "$scripts/$script" "$@" >"$dir/out" 2>&1 || fail "$script $*: status $?: $(cat "$dir/out")"
  calls=$(cat "$dir/calls")
}
has() { grep -Fq -- "$2" <<<"$1"; }

# A first installation: the system account and its folders; the unit is not enabled or started.
run postinst 0 configure ""
first=$calls
has "$calls" "adduser --system --group --home /var/lib/gardova" || fail "postinst made no system user: $calls"
has "$calls" "install -o gardova -g gardova -m 0600 /usr/share/gardova/gvserver.conf /etc/gardova/gvserver.conf" ||
  fail "postinst did not put an owner-only option file into /etc/gardova: $calls"
if [ ! -d /var/lib/gardova ]; then
  has "$calls" "install -d -o gardova -g gardova -m 0700 /var/lib/gardova" ||
    fail "postinst did not make an owner-only /var/lib/gardova: $calls"
fi
has "$calls" "deb-systemd-helper update-state gvserver.service" || fail "postinst left deb-systemd-helper out: $calls"
# An existing account is kept; an upgrade still enables and starts nothing.
run postinst 1 configure 0.1
calls_again=$calls
has "$calls_again" "adduser" && fail "postinst added the existing user again: $calls_again"
for c in "$first" "$calls_again"; do
  grep -Eq '(^| )(enable|start|restart|reenable)( |$)' <<<"$c" && fail "postinst enables or starts the service: $c"
done

# A purge forgets the unit and removes the option file, never the program folder.
run postrm 1 purge
has "$calls" "deb-systemd-helper purge gvserver.service" || fail "postrm purge kept the unit's state: $calls"
has "$calls" "rm -f /etc/gardova/gvserver.conf" || fail "postrm purge kept the option file: $calls"
has "$calls" "/var/lib/gardova" && fail "postrm purge touches the program folder: $calls"
run postrm 1 remove
has "$calls" "rm " && fail "postrm remove deletes files: $calls"
run prerm 1 upgrade
has "$calls" "stop" && fail "prerm stops the server on an upgrade: $calls"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "maintainer scripts: all checks passed"
