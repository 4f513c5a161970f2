#!/usr/bin/env bash
# make dist: every release file, built from this tree into dist/:
#   mep2mec_VERSION_amd64.deb              the Debian package (CPack)
#   mep2mec-VERSION-linux-x86_64.tar.gz    the static programs, manual pages, README, LICENSE,
#                                          CHANGELOG.md, THIRD-PARTY.txt
#   mep2mec-VERSION-windows-x86_64.zip     the .exe programs, README.txt, LICENSE.txt,
#                                          CHANGELOG.txt, THIRD-PARTY.txt, the page
#   mep2mec-VERSION.html                   the page
#   mep2mec-VERSION.tar.gz                 the sources, which build without git
#   SHA256SUMS                             over them
# Reproducible: every time in them is the release's (SOURCE_DATE_EPOCH: the
# last commit's, or in the source archive its stamp source-date), entries
# are sorted, owned by root, and the programs name no folder of the build;
# two runs of one commit in two folders give the same bytes.
# Usage: dist.sh [JOBS]; the page must be built (make web) first.
set -euo pipefail
jobs=${1:-4}
src=$(cd "$(dirname "$0")/.." && pwd)
cd "$src"
version=$(sed -n 's/^project(mep2mec VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "dist: no version in CMakeLists.txt"; exit 1; }
# The sources: the files git tracks, or where there is no checkout (the
# source archive unpacked) every file but what builds make.
sources() {
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$src" ls-files
  else
    find . \( -path './build*' -o -path ./dist -o -path ./node_modules -o -name source-date \) -prune -o -type f -print |
      sed 's|^\./||'
  fi | LC_ALL=C sort
}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -f source-date ]; then
    SOURCE_DATE_EPOCH=$(head -n 1 source-date)
  else
    SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null || true)
  fi
fi
case $SOURCE_DATE_EPOCH in
'' | *[!0-9]*) echo "dist: no time for the release: set SOURCE_DATE_EPOCH (a checkout has it from git, the source archive from source-date)"; exit 1 ;;
esac
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
page=build-web/index.html
[ -s "$page" ] || { echo "dist: $page is missing (make web)"; exit 1; }

out=build-dist
programs=$(sed -n 's/^set(MEP2MEC_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)
echo "== dist: mep2mec $version, programs $programs, time $(date -u -d @"$SOURCE_DATE_EPOCH" +%FT%TZ)"

# The Linux programs and the Debian package.
# Who maintains the package and where it lives: MEP2MEC_MAINTAINER ("Name
# <address>") and MEP2MEC_HOMEPAGE from the environment, else CMakeLists.txt's.
package=(-DMEP2MEC_PACKAGE=ON)
[ -z "${MEP2MEC_MAINTAINER:-}" ] || package+=("-DMEP2MEC_MAINTAINER=$MEP2MEC_MAINTAINER")
[ -z "${MEP2MEC_HOMEPAGE:-}" ] || package+=("-DMEP2MEC_HOMEPAGE=$MEP2MEC_HOMEPAGE")
cmake -S . -B $out/linux -DCMAKE_BUILD_TYPE=Release -DMEP2MEC_TESTS=OFF "${package[@]}" >/dev/null
maintainer=$(sed -n 's/^MEP2MEC_MAINTAINER:STRING=//p' $out/linux/CMakeCache.txt)
homepage=$(sed -n 's/^MEP2MEC_HOMEPAGE:STRING=//p' $out/linux/CMakeCache.txt)
case $maintainer in
*.example\>) [ -n "$homepage" ] ||
  echo "dist: the package names the placeholder maintainer '$maintainer' and no Homepage: set MEP2MEC_MAINTAINER or MEP2MEC_HOMEPAGE" ;;
esac
cmake --build $out/linux -j "$jobs" >/dev/null
rm -rf $out/deb && (cd $out/linux && cpack -B "$src/$out/deb" >/dev/null)
# The Windows programs.
toolchain=-DCMAKE_TOOLCHAIN_FILE=scripts/mingw-w64.cmake
[ -f $out/win/CMakeCache.txt ] && toolchain=  # taken once, at the first configure
cmake -S . -B $out/win $toolchain -DCMAKE_BUILD_TYPE=Release -DMEP2MEC_TESTS=OFF >/dev/null
cmake --build $out/win -j "$jobs" >/dev/null

rm -rf dist $out/stage && mkdir -p dist $out/stage
deb=mep2mec_${version}_amd64.deb
cp $out/deb/$deb dist/

# Every file of a tree gets the commit's time; archives list them sorted.
settle() { find "$1" -exec touch -h -d @"$SOURCE_DATE_EPOCH" {} +; }

# The Linux archive: bin/, share/man/man1/, README.md and LICENSE, the
# programs stripped as in the package.
linux=mep2mec-$version-linux-x86_64
mkdir -p $out/stage/$linux/bin $out/stage/$linux/share/man/man1
for p in $programs; do
  strip -o $out/stage/$linux/bin/$p $out/linux/$p
  cp $out/linux/man/$p.1 $out/stage/$linux/share/man/man1/
done
cp README.md LICENSE CHANGELOG.md THIRD-PARTY.txt $out/stage/$linux/
chmod -R u=rwX,go=rX $out/stage/$linux
settle $out/stage/$linux
tar -C $out/stage --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -cf - $linux |
  gzip -9n >dist/$linux.tar.gz

# The Windows archive: the programs, README.txt, LICENSE.txt, CHANGELOG.txt
# and THIRD-PARTY.txt with CR LF line ends, and the page.
win=mep2mec-$version-windows-x86_64
mkdir -p $out/stage/$win
for p in $programs; do x86_64-w64-mingw32-strip -o $out/stage/$win/$p.exe $out/win/$p.exe; done
sed 's/$/\r/' README.md >$out/stage/$win/README.txt
sed 's/$/\r/' LICENSE >$out/stage/$win/LICENSE.txt
sed 's/$/\r/' CHANGELOG.md >$out/stage/$win/CHANGELOG.txt
sed 's/$/\r/' THIRD-PARTY.txt >$out/stage/$win/THIRD-PARTY.txt
cp $page $out/stage/$win/mep2mec.html
chmod -R u=rwX,go=rX $out/stage/$win
settle $out/stage/$win
(cd $out/stage && find $win -type f | sort | zip -X -D -9 -q ../../dist/$win.zip -@)

# The source archive: the sources under mep2mec-VERSION/, with the stamp
# source-date that gives a build of them the release's time.
srcdir=mep2mec-$version
mkdir -p $out/stage/$srcdir
sources | while IFS= read -r f; do
  mkdir -p "$out/stage/$srcdir/$(dirname "$f")" && cp -p "$f" "$out/stage/$srcdir/$f"
done
echo "$SOURCE_DATE_EPOCH" >$out/stage/$srcdir/source-date
chmod -R u=rwX,go=rX $out/stage/$srcdir
settle $out/stage/$srcdir
tar -C $out/stage --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -cf - $srcdir |
  gzip -9n >dist/$srcdir.tar.gz

cp $page dist/mep2mec-$version.html
touch -d @"$SOURCE_DATE_EPOCH" dist/*
(cd dist && sha256sum $deb $linux.tar.gz $win.zip mep2mec-$version.html $srcdir.tar.gz >SHA256SUMS)
echo "== dist/:"
(cd dist && stat -c '%10s  %n' *)
