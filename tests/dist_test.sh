#!/usr/bin/env bash
# The release files of make dist as a user receives them, and their
# reproducibility.
# Usage: dist_test.sh SOURCE_DIR
#   - sha256sum -c SHA256SUMS passes, over exactly the five files, and the
#     README says how to check them on Windows too;
#   - the .deb: its control fields (no Depends for static programs, Built-Using
#     naming glibc and GCC), its data compressed with xz, its entries (owned
#     by root, the programs in /usr/bin, the manual pages compressed, the
#     copyright naming every licence the programs carry, the README and the
#     manual as in the sources), each lintian
#     override with its reason, no error or warning from lintian --pedantic;
#     its changelog.gz CHANGELOG.md's entries in Debian's format, the newest
#     the release; extracted by dpkg-deb into a scratch root, each program
#     there answers --version and mep2mec converts the example;
#   - the Linux archive: sorted entries owned by root at the commit's time,
#     CHANGELOG.md, THIRD-PARTY.txt, the README and the manual as in the
#     sources; unpacked, each program answers --version and converts the
#     example;
#   - the Windows zip: the .exe programs, README.txt (the Windows guide),
#     LICENSE.txt, CHANGELOG.txt, THIRD-PARTY.txt and the manual's texts
#     with CR LF line ends, the page; unpacked, mep2mec.exe converts the
#     example under Wine;
#   - the source archive: every tracked file and the stamp source-date, sorted,
#     owned by root, at the commit's time; unpacked in a folder with a blank
#     and a 'ü' in its name, without git, CMake builds the programs, which
#     convert the example, and cpack there makes the release's .deb byte for
#     byte;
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
source=mep2mec-$version
files="$deb $linux.tar.gz $win.zip mep2mec-$version.html $source.tar.gz"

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

# The README tells how to check them on Windows as well.
for way in 'certutil -hashfile [^ ]* SHA256' 'Get-FileHash [^ ]* -Algorithm SHA256'; do
  grep -q "^    $way\$" "$src/README.md" || fail "README.md does not show how to check a checksum with: $way"
done

# The Debian package.
field() { dpkg-deb -f "$dist/$deb" "$1"; }
[ "$(field Package)" = mep2mec ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -z "$(field Depends)" ] || fail "Depends: $(field Depends) (static programs depend on nothing)"
[ -n "$(field Description)" ] && [ "$(field Description | wc -l)" -gt 2 ] || fail "Description: $(field Description)"
# The static programs carry glibc and GCC's runtime libraries: the source
# packages they came from, at the versions of this machine.
for lib in libc6-dev libstdc++-12-dev; do
  want=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' $lib)
  field Built-Using | tr ',' '\n' | sed 's/^ *//' | grep -qxF "$want" || fail "Built-Using: '$(field Built-Using)' lacks $want"
done
[ "$(ar t "$dist/$deb" | grep '^data\.')" = data.tar.xz ] || fail "the package's data is $(ar t "$dist/$deb" | grep '^data\.'), not xz"
dpkg-deb -c "$dist/$deb" >"$work/deb-list"
awk '$2 != "root/root" { print }' "$work/deb-list" | grep . && fail "entries not owned by root"
expected="./usr/share/doc/mep2mec/copyright ./usr/share/doc/mep2mec/changelog.gz ./usr/share/doc/mep2mec/README.md"
manual=$(cd "$src" && git ls-files docs)
for f in $manual; do expected+=" ./usr/share/doc/mep2mec/$f"; done
for p in $programs; do expected+=" ./usr/bin/$p ./usr/share/man/man1/$p.1.gz"; done
for f in $expected; do
  awk '{ print $6 }' "$work/deb-list" | grep -qxF "$f" || fail "the package lacks $f"
done
lintian --pedantic "$dist/$deb" >"$work/lintian" 2>&1
lintianStatus=$?
grep '^[EW]:' "$work/lintian" && fail "lintian reports errors or warnings"
[ $lintianStatus -eq 0 ] || fail "lintian: status $lintianStatus: $(grep -v 'root privileges' "$work/lintian" | head -3)"
mkdir "$work/root" "$work/d"
dpkg-deb -x "$dist/$deb" "$work/root"
for p in $programs; do
  [ "$("$work/root/usr/bin/$p" --version)" = "$p $version" ] || fail "deb: $p --version"
  gzip -dc "$work/root/usr/share/man/man1/$p.1.gz" | grep -q "^\.TH [^ ]* 1 \"[^\"]*\" \"mep2mec $version\"" ||
    fail "deb: $p.1.gz names no version"
done
converts "$work/d" "$work/root/usr/bin/mep2mec" || fail "deb: mep2mec does not convert the example"
copyright=$work/root/usr/share/doc/mep2mec/copyright
for license in Expat LGPL-2.1+ 'GPL-3+ with GCC-exception-3.1'; do
  grep -qxF "License: $license" "$copyright" || fail "deb: the copyright has no License paragraph '$license'"
done
grep -q '^Files: usr/bin/\*$' "$copyright" && grep -q 'GNU C Library' "$copyright" && grep -q 'libstdc++ and libgcc' "$copyright" ||
  fail "deb: the copyright does not say what the programs in usr/bin carry"
# Each override with its reason: a comment right before it.
overrides=$work/root/usr/share/lintian/overrides/mep2mec
awk '!/^#/ && NF && prev !~ /^#/ { print; bad = 1 } { prev = $0 } END { exit bad }' "$overrides" >"$work/bare" ||
  fail "deb: lintian overrides without a reason: $(cat "$work/bare")"
# The changelog: CHANGELOG.md's entries in Debian's format, newest first,
# the newest the release, each dated by its entry.
gzip -dc "$work/root/usr/share/doc/mep2mec/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "deb: the changelog's newest entry is $(dpkg-parsechangelog -l "$work/changelog" -S Version), not $version"
newest=$(grep -m 1 '^## ' "$src/CHANGELOG.md")
[ "$newest" = "## $version $(sed -n 's/^## [0-9.]* \((.*)\)$/\1/p' <<<"$newest")" ] || fail "CHANGELOG.md's newest entry is '$newest'"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" = "$(date -u -R -d "$(sed 's/^.*(\(.*\))$/\1/' <<<"$newest")")" ] ||
  fail "deb: the changelog's date $(dpkg-parsechangelog -l "$work/changelog" -S Date) is not CHANGELOG.md's"
[ "$(dpkg-parsechangelog -l "$work/changelog" --all -S Version | tr '\n' ' ')" = "$(sed -n 's/^## \([0-9.]*\) .*/\1/p' "$src/CHANGELOG.md" | tr '\n' ' ')" ] ||
  fail "deb: the changelog's entries are not CHANGELOG.md's"
# The newest entry's items, word for word but for Markdown's code quotes.
items() { tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
deb_items=$(dpkg-parsechangelog -l "$work/changelog" -S Changes | sed -n '/^ *\* /,$p' | sed 's/^ *[.*]* *//' | items)
md_items=$(awk '/^## /{n++} n == 1 && !/^## /' "$src/CHANGELOG.md" | tr -d '`' | sed 's/^- //; s/^ *//' | items)
[ "$deb_items" = "$md_items" ] || fail "deb: the changelog's items differ from CHANGELOG.md's: '$deb_items' against '$md_items'"
for f in README.md $manual; do
  cmp -s "$work/root/usr/share/doc/mep2mec/$f" "$src/$f" || fail "deb: /usr/share/doc/mep2mec/$f is not $f"
done

# The Linux archive.
tar -tvzf "$dist/$linux.tar.gz" --numeric-owner >"$work/tar-list"
awk '$2 != "0/0" { print }' "$work/tar-list" | grep . && fail "tar: entries not owned by 0/0"
tar -tzf "$dist/$linux.tar.gz" >"$work/tar-names"
# tar --sort=name orders a folder's entries by name, folder by folder: a path
# sorts by its parts, so '/' compares before every byte of a name.
tr '/' '\001' <"$work/tar-names" | LC_ALL=C sort -c || fail "tar: entries not sorted"
[ "$(tar -tvzf "$dist/$linux.tar.gz" --full-time | awk '{ print $4 " " $5 }' | sort -u)" = \
  "$(date -u -d @"$epoch" '+%F %T')" ] || fail "tar: times other than the commit's"
mkdir "$work/t"
tar -C "$work/t" -xzf "$dist/$linux.tar.gz"
for p in $programs; do
  [ "$("$work/t/$linux/bin/$p" --version)" = "$p $version" ] || fail "tar: $p --version"
  [ -s "$work/t/$linux/share/man/man1/$p.1" ] || fail "tar: no man page of $p"
  ldd "$work/t/$linux/bin/$p" >/dev/null 2>&1 && fail "tar: $p is not static"
done
for f in README.md LICENSE CHANGELOG.md THIRD-PARTY.txt $manual; do
  cmp -s "$work/t/$linux/$f" "$src/$f" || fail "tar: $f is missing or not the tree's"
done
[ "$(cd "$work/t/$linux" && find docs -type f | LC_ALL=C sort)" = "$(echo "$manual" | LC_ALL=C sort)" ] ||
  fail "tar: docs/ holds $(cd "$work/t/$linux" && find docs -type f | tr '\n' ' ')"
mkdir "$work/td"
converts "$work/td" "$work/t/$linux/bin/mep2mec" || fail "tar: mep2mec does not convert the example"

# The Windows zip.
mkdir "$work/z"
unzip -q "$dist/$win.zip" -d "$work/z" || fail "unzip"
want=$(for p in $programs; do echo "$win/$p.exe"; done; for f in $manual; do echo "$win/$f"; done
  echo "$win/LICENSE.txt $win/README.txt $win/CHANGELOG.txt $win/THIRD-PARTY.txt $win/mep2mec.html")
[ "$(cd "$work/z" && find . -type f | sed 's|^\./||' | sort)" = "$(echo $want | tr ' ' '\n' | sort)" ] ||
  fail "zip holds $(cd "$work/z" && find . -type f | tr '\n' ' ')"
# Each text with CR LF line ends, and otherwise its source: README.txt is the
# Windows guide, not the README.
for txt in README.txt:scripts/readme-windows.txt LICENSE.txt:LICENSE CHANGELOG.txt:CHANGELOG.md \
  THIRD-PARTY.txt:THIRD-PARTY.txt $(for f in $manual; do case $f in *.md) echo "$f:$f" ;; esac; done); do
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

# The Windows programs' notices: every library the zip's programs carry.
for part in 'GNU C Library' 'libstdc++ and libgcc' 'GCC RUNTIME LIBRARY EXCEPTION' 'mingw-w64 runtime' 'winpthreads' \
            'Lucent Technologies' 'Lockless Inc.'; do
  grep -q "$part" "$work/z/$win/THIRD-PARTY.txt" || fail "zip: THIRD-PARTY.txt does not name $part"
done

# The source archive: the tracked files and the stamp, as the other archives
# are made; unpacked where no git is, it builds, and gives the release's
# package byte for byte.
tar -tvzf "$dist/$source.tar.gz" --numeric-owner >"$work/src-list"
awk '$2 != "0/0" { print }' "$work/src-list" | grep . && fail "source archive: entries not owned by 0/0"
tar -tzf "$dist/$source.tar.gz" | grep -v '/$' >"$work/src-names"
tr '/' '\001' <"$work/src-names" | LC_ALL=C sort -c || fail "source archive: entries not sorted"
[ "$(tar -tvzf "$dist/$source.tar.gz" --full-time | awk '{ print $4 " " $5 }' | sort -u)" = "$(date -u -d @"$epoch" '+%F %T')" ] ||
  fail "source archive: times other than the commit's"
diff <(sed "s|^$source/||" "$work/src-names") <({ git -C "$src" ls-files; echo source-date; } | LC_ALL=C sort) >"$work/src-diff" ||
  fail "source archive: not the tracked files and source-date: $(head -5 "$work/src-diff")"
unpacked="$work/a folder ü"
mkdir "$unpacked"
tar -C "$unpacked" -xzf "$dist/$source.tar.gz"
[ "$(cat "$unpacked/$source/source-date")" = "$epoch" ] || fail "source archive: source-date is not the commit's time"
(cd "$unpacked/$source" && ! git rev-parse --git-dir >/dev/null 2>&1) || fail "source archive: unpacked inside a git checkout"
(cd "$unpacked/$source" && env -u SOURCE_DATE_EPOCH cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMEP2MEC_TESTS=OFF \
   -DMEP2MEC_PACKAGE=ON >"$work/src-build.log" 2>&1 && cmake --build build -j "${JOBS:-4}" >>"$work/src-build.log" 2>&1 &&
   cd build && env -u SOURCE_DATE_EPOCH cpack -B "$work/src-deb" >>"$work/src-build.log" 2>&1) ||
  { tail -20 "$work/src-build.log"; fail "source archive: CMake does not build it"; }
for p in $programs; do
  [ "$("$unpacked/$source/build/$p" --version)" = "$p $version" ] || fail "source archive: $p --version"
done
mkdir "$work/sd"
converts "$work/sd" "$unpacked/$source/build/mep2mec" || fail "source archive: mep2mec does not convert the example"
cmp -s "$work/src-deb/$deb" "$dist/$deb" || fail "source archive: cpack there makes another $deb"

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
