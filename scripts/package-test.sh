#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree (default: build) and
# checks it: the files it installs, its dependencies and recommendations, the
# desktop entry, and lintian without errors. Exits 77 (skipped) when dpkg-deb or
# lintian are missing (scripts/deps.sh --test installs them).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'wait; rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/quenbo_*.deb)
echo "Package: $(basename "$deb")"
# lintian is most of the test's time, and on one core of its own: it runs while the
# checks below look at the package. Its verdict depends only on the package's contents
# (and lintian's version), so the build tree keeps it for the next run: a test run
# after a change that left the package as it was (a test, a document outside it) does
# not pay for it again. The contents are the control file, the md5sums of every file
# and the list of entries with their modes and sizes (not their times: the stripped
# programs get new ones with every package).
cache="$build/package-test"
mkdir -p "$cache"
key=$( { lintian --version; dpkg-deb -I "$deb" control md5sums; dpkg-deb -c "$deb" | awk '{print $1, $2, $3, $6, $7, $8}'; } |
       sha256sum | cut -c1-16)
if [ -f "$cache/lintian-$key.log" ]; then
  cp "$cache/lintian-$key.log" "$out/lintian.log"
  lintian_pid=
else
  ( lintian --allow-root --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 || true
    rm -f "$cache"/lintian-*.log
    cp "$out/lintian.log" "$cache/lintian-$key.log" ) &
  lintian_pid=$!
fi
fail=0
problem() { echo "FAIL: $*"; fail=1; }

# Contents: exactly these files (directories left out); quenbo-cli when the tree built it.
expected=(
  ./usr/bin/quenbo ./usr/bin/quenbo-sim
  ./usr/share/applications/quenbo.desktop
  ./usr/share/doc/quenbo/README.md ./usr/share/doc/quenbo/changelog.gz ./usr/share/doc/quenbo/copyright
  ./usr/share/icons/hicolor/scalable/apps/quenbo.svg
)
for size in 16 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quenbo.png"); done
expected+=(./usr/share/man/man1/quenbo.1.gz ./usr/share/man/man1/quenbo-sim.1.gz)
[ -e "$build/src/cli/quenbo-cli" ] && expected+=(./usr/bin/quenbo-cli ./usr/share/man/man1/quenbo-cli.1.gz)
src=$(cd "$(dirname "$0")/.." && pwd)
for doc in config-format.md cli-json.md quenbo-demo.png; do
  [ -e "$src/docs/$doc" ] && expected+=("./usr/share/doc/quenbo/$doc")
done
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$out/actual"
printf '%s\n' "${expected[@]}" | sort >"$out/expected"
if ! diff -u "$out/expected" "$out/actual"; then problem "contents differ from the list above"; fi

# Programs are stripped executables; icons are what their names say.
dpkg-deb -x "$deb" "$out/root"
for exe in "$out"/root/usr/bin/*; do
  file -b "$exe" | grep -q 'ELF.*executable.*stripped' || problem "$(basename "$exe"): $(file -b "$exe")"
  file -b "$exe" | grep -q 'not stripped' && problem "$(basename "$exe") is not stripped"
done
for size in 16 48 256; do
  file -b "$out/root/usr/share/icons/hicolor/${size}x${size}/apps/quenbo.png" | grep -q "PNG image data, $size x $size" ||
    problem "the ${size}x${size} icon is not a $size-pixel PNG"
done
grep -q '<svg' "$out/root/usr/share/icons/hicolor/scalable/apps/quenbo.svg" || problem "the scalable icon is no SVG"

# Desktop entry: runs the installed program with the theme icon, in both languages.
desk="$out/root/usr/share/applications/quenbo.desktop"
for line in 'Exec=quenbo' 'Icon=quenbo' 'Categories=Utility;Development;' 'Name=Quenbo' 'Name\[ja\]='; do
  grep -q "^$line" "$desk" || problem "desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desk" || problem "desktop-file-validate"; fi

# Manual pages: made from each program's --help, so they name its options.
for page in "$out"/root/usr/share/man/man1/*.1.gz; do
  program=$(basename "$page" .1.gz)
  zcat "$page" | grep -qF '\-\-help' || problem "the manual page of $program lists no options"
  zcat "$page" | grep -q "$build" && problem "the manual page of $program names the build tree"
done
# The lists of quenbo-cli's --help stay lists: one line per command, one item per exit code.
cli_page=$out/root/usr/share/man/man1/quenbo-cli.1.gz
if [ -e "$cli_page" ]; then
  zcat "$cli_page" | grep -A1 '^info$' | grep -qx '\.br' || problem "the commands of quenbo-cli run together in its manual page"
  zcat "$cli_page" | grep -A1 '^\.TP$' | grep -qx '4' || problem "the exit codes of quenbo-cli are no list in its manual page"
fi

# One description: its lines are text, not the pieces of a CMake list.
description=$(dpkg-deb -f "$deb" Description)
grep -q '^ *;' <<<"$description" && problem "a description line starts with ';'"
grep -q 'quenbo-sim' <<<"$description" || problem "the description does not name the simulator"

# Dependencies come from the shared libraries; the Japanese font and Qt's catalogues
# are recommended.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libqt6network6 qt6-qpa-plugins; do
  grep -qw -- "$lib" <<<"$depends" || problem "Depends lacks $lib"
done
recommends="fonts-ipafont-gothic, qt6-translations-l10n"
[ "$(dpkg-deb -f "$deb" Recommends)" = "$recommends" ] || problem "Recommends is not $recommends"

# lintian: errors fail the test; warnings are shown. It ran beside the checks above.
[ -z "$lintian_pid" ] || wait "$lintian_pid" || true
cat "$out/lintian.log"
if grep -q '^E:' "$out/lintian.log"; then problem "lintian reports errors"; fi

[ $fail -eq 0 ] && echo "Package checks passed."
exit $fail
