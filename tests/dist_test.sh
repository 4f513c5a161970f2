#!/usr/bin/env bash
# The release files of make dist as a user receives them, and their
# reproducibility.
# Usage: dist_test.sh SOURCE_DIR
#   - sha256sum -c SHA256SUMS passes, over exactly the four files;
#   - the .deb: its control fields (no Depends for static programs), its
#     entries (owned by root, the programs in /usr/bin, the manual pages
#     compressed, the copyright, the README and the manual), no error from
#     lintian; extracted by dpkg-deb
#     into a scratch root, each program there answers --version and mep2mec
#     converts the example;
#   - the Linux archive: sorted entries owned by root at the commit's time,
#     the README and the manual as in the sources; unpacked, each program
#     answers --version and converts the example;
#   - the Windows zip: the .exe programs, README.txt (the Windows guide),
#     LICENSE.txt and the manual's texts with CR LF line ends, the page;
#     unpacked, mep2mec.exe converts the example under Wine;
#   - reproducible: the sources copied to another folder and built there again
#     (make web, then scripts/dist.sh) give the same bytes in every file.
set -uo pipefail
src=$(cd "$1" && pwd)
dist=$src/dist
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$src/build-win/wine}
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
version=$(sed -n 's/^project(mep2mec VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
programs=$(sed -n 's/^set(MEP2MEC_PROGRAMS \(.*\))$/\1/p' "$src/CMakeLists.txt")
epoch=$(git -C "$src" log -1 --format=%ct)
deb=mep2mec_${version}_amd64.deb
linux=mep2mec-$version-linux-x86_64
win=mep2mec-$version-windows-x86_64
files="$deb $linux.tar.gz $win.zip mep2mec-$version.html"

# converts DIR PROGRAM...: PROGRAM kestrel in DIR gives the example's file.
converts() {
  local dir=$1
  shift
  cp "$src/examples/kestrel.mep" "$dir/" && rm -f "$dir/KTR-5S.mec"
  (cd "$dir" && "$@" kestrel >/dev/null 2>&1) && cmp -s "$dir/KTR-5S.mec" "$src/examples/KTR-5S.mec"
}

# The checksums.
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "$(echo $files | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
  fail "SHA256SUMS lists $(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')"
[ "$(cd "$dist" && ls | sort | tr '\n' ' ')" = "$(echo $files SHA256SUMS | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
  fail "dist/ holds $(ls "$dist" | tr '\n' ' ')"

# The Debian package.
field() { dpkg-deb -f "$dist/$deb" "$1"; }
[ "$(field Package)" = mep2mec ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -z "$(field Depends)" ] || fail "Depends: $(field Depends) (static programs depend on nothing)"
[ -n "$(field Description)" ] && [ "$(field Description | wc -l)" -gt 2 ] || fail "Description: $(field Description)"
dpkg-deb -c "$dist/$deb" >"$work/deb-list"
awk '$2 != "root/root" { print }' "$work/deb-list" | grep . && fail "entries not owned by root"
expected="./usr/share/doc/mep2mec/copyright ./usr/share/doc/mep2mec/changelog.gz ./usr/share/doc/mep2mec/README.md"
manual=$(cd "$src" && git ls-files docs)
for f in $manual; do expected+=" ./usr/share/doc/mep2mec/$f"; done
for p in $programs; do expected+=" ./usr/bin/$p ./usr/share/man/man1/$p.1.gz"; done
for f in $expected; do
  awk '{ print $6 }' "$work/deb-list" | grep -qxF "$f" || fail "the package lacks $f"
done
lintian "$dist/$deb" >"$work/lintian" 2>&1
lintianStatus=$?
grep '^E:' "$work/lintian" && fail "lintian reports errors"
[ $lintianStatus -eq 0 ] || fail "lintian: status $lintianStatus: $(grep -v 'root privileges' "$work/lintian" | head -3)"
mkdir "$work/root" "$work/d"
dpkg-deb -x "$dist/$deb" "$work/root"
for p in $programs; do
  [ "$("$work/root/usr/bin/$p" --version)" = "$p $version" ] || fail "deb: $p --version"
  gzip -dc "$work/root/usr/share/man/man1/$p.1.gz" | grep -q "^\.TH [^ ]* 1 \"[^\"]*\" \"mep2mec $version\"" ||
    fail "deb: $p.1.gz names no version"
done
converts "$work/d" "$work/root/usr/bin/mep2mec" || fail "deb: mep2mec does not convert the example"
grep -q '^License: Expat$' "$work/root/usr/share/doc/mep2mec/copyright" || fail "deb: copyright"
for f in README.md $manual; do
  cmp -s "$work/root/usr/share/doc/mep2mec/$f" "$src/$f" || fail "deb: /usr/share/doc/mep2mec/$f is not $f"
done

# The Linux archive.
tar -tvzf "$dist/$linux.tar.gz" --numeric-owner >"$work/tar-list"
awk '$2 != "0/0" { print }' "$work/tar-list" | grep . && fail "tar: entries not owned by 0/0"
tar -tzf "$dist/$linux.tar.gz" >"$work/tar-names"
LC_ALL=C sort -c "$work/tar-names" || fail "tar: entries not sorted"
[ "$(tar -tvzf "$dist/$linux.tar.gz" --full-time | awk '{ print $4 " " $5 }' | sort -u)" = \
  "$(date -u -d @"$epoch" '+%F %T')" ] || fail "tar: times other than the commit's"
mkdir "$work/t"
tar -C "$work/t" -xzf "$dist/$linux.tar.gz"
for p in $programs; do
  [ "$("$work/t/$linux/bin/$p" --version)" = "$p $version" ] || fail "tar: $p --version"
  [ -s "$work/t/$linux/share/man/man1/$p.1" ] || fail "tar: no man page of $p"
  ldd "$work/t/$linux/bin/$p" >/dev/null 2>&1 && fail "tar: $p is not static"
done
for f in README.md LICENSE $manual; do
  cmp -s "$work/t/$linux/$f" "$src/$f" || fail "tar: $f is not the source's"
done
[ "$(cd "$work/t/$linux" && find docs -type f | LC_ALL=C sort)" = "$(echo "$manual" | LC_ALL=C sort)" ] ||
  fail "tar: docs/ holds $(cd "$work/t/$linux" && find docs -type f | tr '\n' ' ')"
mkdir "$work/td"
converts "$work/td" "$work/t/$linux/bin/mep2mec" || fail "tar: mep2mec does not convert the example"

# The Windows zip.
mkdir "$work/z"
unzip -q "$dist/$win.zip" -d "$work/z" || fail "unzip"
want=$(for p in $programs; do echo "$win/$p.exe"; done; for f in $manual; do echo "$win/$f"; done
  echo "$win/LICENSE.txt $win/README.txt $win/mep2mec.html")
[ "$(cd "$work/z" && find . -type f | sed 's|^\./||' | sort)" = "$(echo $want | tr ' ' '\n' | sort)" ] ||
  fail "zip holds $(cd "$work/z" && find . -type f | tr '\n' ' ')"
# Each text with CR LF line ends, and otherwise its source: README.txt is the
# Windows guide, not the README.
for txt in README.txt:scripts/windows-readme.txt LICENSE.txt:LICENSE $(for f in $manual; do
  case $f in *.md) echo "$f:$f" ;; esac; done); do
  f=$work/z/$win/${txt%%:*}
  orig=$src/${txt#*:}
  [ "$(grep -c $'\r$' "$f")" -eq "$(wc -l <"$f")" ] || fail "zip: ${txt%%:*} has lines without CR LF"
  tr -d '\r' <"$f" | cmp -s - "$orig" || fail "zip: ${txt%%:*} is not ${txt#*:}"
done
for f in $manual; do
  case $f in *.md) ;; *) cmp -s "$work/z/$win/$f" "$src/$f" || fail "zip: $f is not the source's" ;; esac
done
cmp -s "$work/z/$win/mep2mec.html" "$dist/mep2mec-$version.html" || fail "zip: mep2mec.html is not the page"
cmp -s "$dist/mep2mec-$version.html" "$src/build-web/index.html" || fail "mep2mec-$version.html is not build-web/index.html"
mkdir "$work/zd"
converts "$work/zd" "$wine" "$work/z/$win/mep2mec.exe" || fail "zip: mep2mec.exe does not convert the example under Wine"

# Reproducible: the same files from a copy of the sources in another folder,
# the page built there again too (with the same npm packages).
mkdir -p "$work/other/src"
(cd "$src" && git ls-files -z | xargs -0 tar -cf - --) | tar -C "$work/other/src" -xf -
ln -s "$src/node_modules" "$work/other/src/node_modules"
(cd "$work/other/src" && make --no-print-directory web WEB_JOBS="${JOBS:-4}" >"$work/other.log" 2>&1 &&
  SOURCE_DATE_EPOCH=$epoch bash scripts/dist.sh "${JOBS:-4}" >>"$work/other.log" 2>&1) ||
  { cat "$work/other.log"; fail "make web and dist.sh in another folder"; }
for f in $files SHA256SUMS; do
  cmp -s "$dist/$f" "$work/other/src/dist/$f" || fail "$f differs when built in another folder"
done
exit $status
