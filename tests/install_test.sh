#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses the installed programs on
# the bundled example: convert, dump, check.
set -euo pipefail
build=$1 examples=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for name in mep2mec mecdump mepcheck mepbatch mec2mep mtf2mep mec2mtf; do
  test -x "$prefix/bin/$name" || { echo "missing bin/$name"; exit 1; }
  test -s "$prefix/share/man/man1/$name.1" || { echo "missing share/man/man1/$name.1"; exit 1; }
done
# One version everywhere: each program's --version and each manual page's
# title line name the version mep2mec gives.
version=$("$prefix/bin/mep2mec" --version | sed -n 's/^mep2mec \([0-9][0-9.]*\)$/\1/p')
test -n "$version" || { echo "mep2mec --version names no version"; exit 1; }
for name in mep2mec mecdump mepcheck mepbatch mec2mep mtf2mep mec2mtf; do
  got=$("$prefix/bin/$name" --version)
  test "$got" = "$name $version" || { echo "$name --version: '$got', expected '$name $version'"; exit 1; }
  grep -q "^\.TH [^ ]* 1 \"[^\"]*\" \"mep2mec $version\" " "$prefix/share/man/man1/$name.1" ||
    { echo "share/man/man1/$name.1 does not name mep2mec $version in its title line"; exit 1; }
done
cd "$prefix"
cp "$examples/kestrel.mep" .
"$prefix/bin/mep2mec" kestrel >/dev/null
cmp KTR-5S.mec "$examples/KTR-5S.mec"
"$prefix/bin/mecdump" KTR-5S.mec > dump.txt
grep -q '^code            "KTR-5S"$' dump.txt
"$prefix/bin/mepcheck" kestrel > check.txt
grep -q '^every critical line was recognised$' check.txt
"$prefix/bin/mec2mep" KTR-5S.mec > back.mep
rm KTR-5S.mec
"$prefix/bin/mep2mec" back >/dev/null
cmp KTR-5S.mec "$examples/KTR-5S.mec"
"$prefix/bin/mtf2mep" "$examples/kestrel.mtf" > unit.mep
rm KTR-5S.mec
"$prefix/bin/mep2mec" unit >/dev/null
cmp KTR-5S.mec "$examples/KTR-5S.mec"
"$prefix/bin/mec2mtf" KTR-5S.mec > unit.mtf
grep -q "^model:KTR-5S$" unit.mtf
echo "installed and working: mep2mec mecdump mepcheck mepbatch mec2mep mtf2mep mec2mtf"
