#!/usr/bin/env bash
# The install layout and the Debian package of a build:
#   check-package.sh BUILD_DIR PACKAGING_DIR "PROGRAMS" "DESKTOP_PROGRAMS"
# (the lists ;-separated, as CMake passes them). Installs into a temporary
# root with DESTDIR, checks the programs, desktop entries, icons, docs and the
# systemd unit, starts the installed gvserver the way the unit's ExecStart
# does and stops it with SIGTERM, then builds the .deb with cpack and reads it
# back with dpkg-deb.
set -uo pipefail

build=$1
packaging=$2
IFS=';' read -ra programs <<<"$3"
IFS=';' read -ra desktop_programs <<<"$4"
source_dir=$(cd "$packaging/.." && pwd)

work=$(mktemp -d /tmp/gv-package.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill -KILL "$server_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# waitFor SECONDS COMMAND...: polls the condition every 0.2 s until it holds or the time is up.
waitFor() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}
# The ExecStart command of a unit file, continuation lines joined.
execStart() {
  sed -e ':a' -e '/\\$/N; s/\\\n[[:space:]]*/ /; ta' "$1" | sed -n 's/^ExecStart=//p'
}

# --- Install into a temporary root -------------------------------------------
root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

# Programs: exactly the built ones, executable; nothing of the build's libraries or headers.
for p in "${programs[@]}"; do
  [ -f "$root/usr/bin/$p" ] && [ -x "$root/usr/bin/$p" ] || fail "usr/bin/$p missing or not executable"
done
installed_bin=$(cd "$root/usr/bin" && ls | sort | tr '\n' ' ')
expected_bin=$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')
[ "$installed_bin" = "$expected_bin" ] || fail "usr/bin holds '$installed_bin', expected '$expected_bin'"
stray=$(find "$root" \( -name '*.a' -o -name '*.h' -o -name '*.so*' -o -path '*/include/*' \) -print)
[ -z "$stray" ] || fail "build artefacts installed: $stray"
[ ! -e "$root/usr/local" ] || fail "files under usr/local with prefix /usr"

# Desktop entries: valid, starting an installed program, with an installed SVG icon.
for p in "${desktop_programs[@]}"; do
  entry=$root/usr/share/applications/$p.desktop
  if [ ! -f "$entry" ]; then
    fail "no desktop entry $p.desktop"
    continue
  fi
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "$p.desktop: $(cat "$work/validate.log")"
  fi
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$exec_program" ] || fail "$p.desktop starts '$exec_program', which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  svg=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
  if [ ! -f "$svg" ]; then
    fail "$p.desktop: icon $icon.svg not installed"
  elif ! python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' "$svg"; then
    fail "$icon.svg is not an SVG document"
  fi
done

# Docs and the option file the postinst copies.
for f in README.md server-headless.md security.md packaging.md operator-guide.md configuration.md; do
  [ -f "$root/usr/share/doc/gardova/$f" ] || fail "usr/share/doc/gardova/$f missing"
done
# Every picture the operator's guide shows is installed beside it.
for png in $(grep -o 'screens/[A-Za-z0-9_.-]*\.png' "$root/usr/share/doc/gardova/operator-guide.md" | sort -u); do
  [ -f "$root/usr/share/doc/gardova/$png" ] || fail "usr/share/doc/gardova/$png missing"
done
[ -f "$root/usr/share/gardova/gvserver.conf" ] || fail "usr/share/gardova/gvserver.conf missing"

# The unit: docs/gvserver.service with the package's header and ExecStart at the installed program.
unit=$root/usr/lib/systemd/system/gvserver.service
if [ ! -f "$unit" ]; then
  fail "usr/lib/systemd/system/gvserver.service missing"
else
  exec_line=$(execStart "$unit")
  case "$exec_line" in
    "/usr/bin/gvserver --headless "*) ;;
    *) fail "ExecStart is '$exec_line', expected /usr/bin/gvserver --headless ..." ;;
  esac
  expected_body=$(sed -n '/^\[Unit\]/,$p' "$source_dir/docs/gvserver.service" |
    sed 's|^ExecStart=/usr/local/bin/gvserver |ExecStart=/usr/bin/gvserver |')
  actual_body=$(sed -n '/^\[Unit\]/,$p' "$unit")
  [ "$expected_body" = "$actual_body" ] || fail "the unit differs from docs/gvserver.service beyond ExecStart:
$(diff <(echo "$expected_body") <(echo "$actual_body"))"
fi
# Another prefix moves ExecStart with it.
if DESTDIR=$work/opt-root cmake --install "$build" --prefix /opt/gardova --component service >"$work/opt.log" 2>&1; then
  opt_exec=$(execStart "$work/opt-root/opt/gardova/lib/systemd/system/gvserver.service" 2>/dev/null)
  case "$opt_exec" in
    "/opt/gardova/bin/gvserver --headless "*) ;;
    *) fail "with prefix /opt/gardova ExecStart is '$opt_exec'" ;;
  esac
else
  fail "cmake --install --component service: $(cat "$work/opt.log")"
fi

# --- The installed server, started as the unit starts it ----------------------
# No systemd runs as process 1 here: the ExecStart command runs from the
# temporary root, with the unit's folders moved under it, a demo installation
# as the program folder and the buses closed.
data=$work/var/lib/gardova
etc=$work/etc/gardova
mkdir -p "$etc"
if ! "$root/usr/bin/gvdemo" install --folder "$data" >"$work/demo.log" 2>&1; then
  fail "the installed gvdemo install: $(cat "$work/demo.log")"
fi
{
  cat "$root/usr/share/gardova/gvserver.conf"
  printf '%s\n' "user = Tavrin" "bus0 = none" "bus1 = none" "client-address = 127.0.0.1" \
    "command-port = 0" "transaction-port = 0" "feed-port = -1" "udp-local-ports = 0,0"
} >"$etc/gvserver.conf"
printf 'Ridara\n' >"$etc/gvserver.password"
chmod 600 "$etc/gvserver.conf" "$etc/gvserver.password"
exec_line=$(execStart "$unit")
exec_line=${exec_line//\/usr\/bin\//$root\/usr\/bin\/}
exec_line=${exec_line//\/var\/lib\/gardova/$data}
exec_line=${exec_line//\/etc\/gardova/$etc}
read -ra command <<<"$exec_line"
working_dir=$(sed -n 's/^WorkingDirectory=//p' "$unit")
working_dir=${working_dir//\/var\/lib\/gardova/$data}
(cd "$working_dir" && exec "${command[@]}") >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
if ! waitFor 90 grep -q '^gvserver: running in ' "$work/server.err"; then
  fail "the installed gvserver did not come up: $(cat "$work/server.err")"
fi
kill -TERM "$server_pid" 2>/dev/null
waitFor 60 bash -c "! kill -0 $server_pid 2>/dev/null" || fail "gvserver still runs 60 s after SIGTERM"
wait "$server_pid"
status=$?
server_pid=""
[ "$status" -eq 0 ] || fail "gvserver ended with status $status after SIGTERM: $(cat "$work/server.err")"
grep -q '^gvserver: stopped' "$work/server.err" || fail "no clean stop: $(cat "$work/server.err")"
grep -Eq '^[0-9/]{10} [0-9:]{8} SH ' "$work/server.out" || fail "no \"SH\" transaction printed: $(cat "$work/server.out")"
ls "$data"/Log/Tr*.DBF >/dev/null 2>&1 || fail "no daily transaction file in the program folder"

# --- The .deb ------------------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  fail "cpack made no .deb"
else
  info=$(dpkg-deb -I "$deb")
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = gardova ] || fail "Package is '$(field Package)'"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
  # <project version>-<Debian revision>, as the changelog's top entry says.
  changelog_version=$(sed -n '1s/^gardova (\([^)]*\)).*/\1/p' "$packaging/debian/changelog")
  [[ "$(field Version)" =~ ^[0-9]+(\.[0-9]+)+-[0-9]+$ ]] || fail "Version is '$(field Version)'"
  [ "$(field Version)" = "$changelog_version" ] ||
    fail "Version is '$(field Version)', the changelog's top entry '$changelog_version'"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  depends=$(field Depends)
  for d in adduser libqt6sql6-sqlite libqt6core6 libqt6widgets6 libqt6network6 libc6; do
    [[ ",$depends," =~ [,\ ]$d[\ ,\(] ]] || fail "Depends lacks $d: $depends"
  done
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)
  for s in postinst prerm postrm; do
    grep -Eq "^-rwxr-xr-x .* \./$s$" <<<"$control" || fail "control script $s missing or not 0755: $info"
  done
  contents=$(dpkg-deb -c "$deb")
  non_root=$(awk '$2 != "root/root"' <<<"$contents")
  [ -z "$non_root" ] || fail "files not owned by root: $non_root"
  for p in "${programs[@]}"; do
    grep -Eq "^-rwxr-xr-x .* \./usr/bin/$p$" <<<"$contents" || fail "the .deb lacks an executable usr/bin/$p"
  done
  # The copyright file and the changelog every Debian package carries.
  doc=./usr/share/doc/gardova
  for f in copyright changelog.Debian.gz; do
    grep -Eq "^-rw-r--r-- .* $doc/$f$" <<<"$contents" || fail "the .deb lacks $doc/$f with mode 0644"
  done
  grep -q " $doc/changelog.gz$" <<<"$contents" && fail "the .deb holds changelog.gz, the name of a native package's"
  mkdir -p "$work/doc"
  dpkg-deb --fsys-tarfile "$deb" | tar -xf - -C "$work/doc" "$doc/copyright" "$doc/changelog.Debian.gz" 2>/dev/null
  copyright=$work/doc/$doc/copyright
  if [ -f "$copyright" ]; then
    # DEP-5: the format line, a Files paragraph for everything, and the text
    # of each license named, in the paragraph or in a License paragraph.
    [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
      fail "copyright: the first line is not the DEP-5 Format field"
    awk -v RS= '/(^|\n)Files: \*(\n|$)/ && /\nCopyright: [^\n]+/ && /\nLicense: [^\n]+/ { ok = 1 } END { exit !ok }' "$copyright" ||
      fail "copyright: no 'Files: *' paragraph with Copyright and License"
    awk -v RS= '
      { n = split($0, line, "\n"); name = ""; body = 0
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^License: /) name = substr(line[i], 10)
          else if (name != "" && line[i] ~ /^ /) body = 1
        }
        if (name != "") { named[name] = 1; if (body) text[name] = 1 } }
      END { for (l in named) if (!(l in text)) { print l; bad = 1 } exit bad }' "$copyright" >"$work/licenses" ||
      fail "copyright: no text for the license(s) $(tr '\n' ' ' <"$work/licenses")"
  fi
  changelog=$work/doc/$doc/changelog.Debian.gz
  if [ -f "$changelog" ]; then
    # gzip -9n: no file name, no time stamp, the best compression.
    header=$(head -c 10 "$changelog" | od -An -tu1 | tr -s ' ')
    read -r _ _ _ flags m1 m2 m3 m4 xfl _ <<<"$header"
    [ $((flags & 8)) -eq 0 ] || fail "changelog.Debian.gz holds a file name (gzip without -n)"
    [ "$m1$m2$m3$m4" = 0000 ] || fail "changelog.Debian.gz holds a time stamp (gzip without -n)"
    [ "$xfl" = 2 ] || fail "changelog.Debian.gz was not compressed with -9"
    gzip -dc "$changelog" | cmp -s - "$packaging/debian/changelog" ||
      fail "changelog.Debian.gz is not packaging/debian/changelog"
  fi
  # Lintian, where it is installed: no errors.
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
      fail "lintian: $(grep -E '^E: ' "$work/lintian.log" || cat "$work/lintian.log")"
  fi
  deb_files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sed 's|^\./|/|' | sort)
  installed_files=$(cd "$root" && find . ! -type d | sed 's|^\./|/|' | sort)
  [ "$deb_files" = "$installed_files" ] || fail "the .deb and the DESTDIR install differ:
$(diff <(echo "$installed_files") <(echo "$deb_files"))"
  deb_exec=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/lib/systemd/system/gvserver.service |
    sed -e ':a' -e '/\\$/N; s/\\\n[[:space:]]*/ /; ta' | sed -n 's/^ExecStart=//p')
  case "$deb_exec" in
    "/usr/bin/gvserver --headless "*) ;;
    *) fail "the .deb's unit starts '$deb_exec'" ;;
  esac
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package layout, server start and stop, .deb: all checks passed"
