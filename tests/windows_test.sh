#!/usr/bin/env bash
# Whole runs of the Windows programs under Wine, beside the Linux build's.
# Usage: windows_test.sh GROUP WIN_BUILD LINUX_BUILD SOURCE_DIR
#   prefix        makes Wine's prefix (the first run takes about 10 s)
#   example       the example, the fixtures and the seed sheets: the same
#                 files and standard output as the Linux programs give
#   differential  generated sheets, each under Wine and on Linux: the same
#                 status, standard output and mech file; then all in one batch
#   names         codes no Windows file may be named after are refused; two
#                 codes whose files differ only in letter case are one file
#   replace       a replace over an existing file, over a read-only one and
#                 over a folder; no temporary file left after a failure
#   unicode       a sheet named in Unicode, a code's DOS letters in the file
#                 name, a folder listed by mepbatch
#   interrupt     Ctrl-C while a run holds its temporary file open
#   console       a run on a console: cleared, coloured, DOS text
#   start         as a Windows user starts the programs: from Explorer (a
#                 console of their own), a sheet dropped on them, a device
#                 for a name, a target another program holds open, the
#                 window of a console cleared, UTF-8 text on a console, the
#                 programs' resources, paths beyond 260 characters
set -uo pipefail
group=$1 win=$2 linux=$3 src=$4
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$win/wine}
# Wine, run once more when it could not start the program (tests/wine_run.sh),
# which the test's output then says.
wine=$src/tests/wine_run.sh
work=$(mktemp -d)
export WINE_RUN_LOG=$work/wine-retries
trap 'rm -rf "$work"' EXIT
status=0 failures=0
fail() {
  echo "FAIL: $*"
  status=1
  failures=$((failures + 1))
}

# run DIR PROGRAM ARG...: the Windows program in DIR, standard input from
# /dev/null; sets rc, and out and err to its standard output and error (the
# error's CR LF line ends as LF). A run still going after two minutes (one
# that reads a device it was given, say) is ended, with status 124.
run() {
  local dir=$1 prog=$2
  shift 2
  (cd "$dir" && timeout 120 "$wine" "$win/$prog.exe" "$@" </dev/null >"$work/.out" 2>"$work/.err")
  rc=$?
  out=$(cat "$work/.out"; echo .)
  out=${out%.}
  err=$(tr -d '\r' <"$work/.err")
}
# The same with the Linux program: lrc, lout, lerr.
lrun() {
  local dir=$1 prog=$2
  shift 2
  (cd "$dir" && "$linux/$prog" "$@" </dev/null >"$work/.lout" 2>"$work/.lerr")
  lrc=$?
  lout=$(cat "$work/.lout"; echo .)
  lout=${lout%.}
  lerr=$(cat "$work/.lerr")
}
# mepbatch's standard output on Linux as the Windows program says the same
# on purpose: paths joined by '\', and each file written named as the file
# system shows it (the code's DOS bytes, which a Linux line shows as they
# are or as \xNN, as their code page 437 characters).
# Everything else stays byte for byte.
by_rule() {
  perl -MEncode -lne '
    if (/^(.*) -> (.*)\.mec(: \d+ weapons, .*)$/) {
      my ($sheet, $target, $rest) = ($1, $2, $3);
      my $at = rindex($target, "/");
      my ($prefix, $code) = (substr($target, 0, $at + 1), substr($target, $at + 1));
      $sheet =~ tr{/}{\\};
      $prefix =~ tr{/}{\\};
      $code =~ s/\\x([0-9a-f]{2})/chr(hex($1))/ge;  # the bytes a message shows as \xNN
      $_ = "$sheet -> $prefix" . encode("UTF-8", decode("cp437", $code)) . ".mec$rest";
    } else {  # the other lines name sheets alone (Failed:, Warned:, SHEET: failed)
      tr{/}{\\};
    }
    print'
}
# The only files of DIR, sorted, one a line.
files() { (cd "$1" && LC_ALL=C ls -A | LC_ALL=C sort); }

case $group in
prefix)
  "$wine" "$win/mep2mec.exe" --version </dev/null >"$work/v" 2>/dev/null
  grep -q '^mep2mec [0-9]' "$work/v" || fail "mep2mec.exe --version under Wine: $(cat "$work/v")"
  # tests/wine_run.sh with a stand-in for Wine whose first attempt says SAY
  # on standard error and ends with status RC, the next ones succeed: how
  # many attempts, the status and the errors given. Only Wine's own failed
  # start is tried again.
  printf '%s\n' '#!/bin/sh' 'n=$(($(cat "$FAKE_COUNT") + 1)); echo $n >"$FAKE_COUNT"' \
    '[ $n -eq 1 ] || exit 0' 'printf %b "$FAKE_SAY" >&2; exit $FAKE_RC' >"$work/fake"
  chmod +x "$work/fake"
  start='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
  while IFS='|' read -r say frc tries wrc werr; do
    echo 0 >"$work/count"
    got=$(FAKE_COUNT=$work/count FAKE_SAY=$say FAKE_RC=$frc WINE_RUN_WINE=$work/fake WINE_RUN_LOG=$work/log \
      "$wine" x.exe 2>&1 >/dev/null)
    grc=$?
    [ "$(cat "$work/count")" = "$tries" ] && [ $grc -eq "$wrc" ] && [ "$got" = "$(printf %b "${werr//START/$start}")" ] ||
      fail "wine_run.sh after '$say' status $frc: $(cat "$work/count") attempts, status $grc, errors '$got'"
  done <<EOF
$start\n|1|2|0|
mep2mec: cannot create 'A.mec': c0000018\n|1|1|1|mep2mec: cannot create 'A.mec': c0000018
$start\n|2|1|2|START
$start\nmep2mec: out of memory\n|1|1|1|START\nmep2mec: out of memory
err:virtual:something else\n|1|1|1|err:virtual:something else
|1|1|1|
EOF
  grep -q "^Wine could not start 'x.exe' ($start); run again$" "$work/log" && [ "$(wc -l <"$work/log")" -eq 1 ] ||
    fail "wine_run.sh's note: $(cat "$work/log")"
  rm -f "$work/log"
  ;;

example)
  mkdir "$work/w"
  cp "$src/examples/kestrel.mep" "$work/w/"
  run "$work/w" mep2mec kestrel
  [ $rc -eq 0 ] || fail "mep2mec.exe kestrel: status $rc: $err"
  cmp -s "$work/w/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "KTR-5S.mec differs from examples/KTR-5S.mec"
  # Binary standard output: the rear search's CR LF stays CR LF, LF stays LF.
  printf %s "$out" | cmp -s - "$src/examples/kestrel.out" ||
    fail "standard output is not examples/kestrel.out byte for byte: $(printf %s "$out" | od -c | head -5)"
  # Every program's --help and --version, and a wrong command line.
  for prog in $(sed -n 's/^set(MEP2MEC_PROGRAMS \(.*\))$/\1/p' "$src/CMakeLists.txt"); do
    for args in --help --version "--no-such-option x" ""; do
      run "$work/w" $prog $args
      lrun "$work/w" $prog $args
      [ $rc -eq $lrc ] && [ "$out" = "$lout" ] && [ "$err" = "$lerr" ] ||
        fail "$prog $args: status $rc/$lrc, output or errors differ: '$out$err' against '$lout$lerr'"
    done
  done
  # Each seed sheet and fixture sheet: mep2mec and mepcheck as on Linux.
  for sheet in "$src"/tests/fuzz/corpus/*.mep "$src"/tests/fixtures/*.mep; do
    name=$(basename "$sheet" .mep)
    rm -rf "$work/w" "$work/l" && mkdir "$work/w" "$work/l"
    cp "$sheet" "$work/w/" && cp "$sheet" "$work/l/"
    for prog in mep2mec mepcheck; do
      run "$work/w" $prog "$name"
      lrun "$work/l" $prog "$name"
      [ $rc -eq $lrc ] || fail "$prog $name: status $rc under Wine, $lrc on Linux"
      [ "$out" = "$lout" ] || fail "$prog $name: standard output differs"
      [ "$err" = "$lerr" ] || fail "$prog $name: standard error differs: '$err' against '$lerr'"
    done
    [ "$(files "$work/w")" = "$(files "$work/l")" ] || fail "$name: files $(files "$work/w") against $(files "$work/l")"
    for f in "$work"/l/*.mec; do
      cmp -s "$f" "$work/w/$(basename "$f")" || fail "$name: $(basename "$f") differs"
    done
  done
  # Each mech file of the fixtures and seeds: mecdump (all three forms) and mec2mep.
  for mec in "$src"/tests/fixtures/*.mec "$src"/tests/fuzz/mec-corpus/*; do
    rm -rf "$work/w" && mkdir "$work/w" && cp "$mec" "$work/w/m.mec"
    for args in "m.mec" "--json m.mec" "--svg m.mec"; do
      run "$work/w" mecdump $args
      lrun "$work/w" mecdump $args
      [ $rc -eq $lrc ] && [ "$out" = "$lout" ] && [ "$err" = "$lerr" ] ||
        fail "mecdump $args ($(basename "$mec")): status $rc/$lrc, output or errors differ"
    done
    run "$work/w" mec2mep --nearest m.mec
    lrun "$work/w" mec2mep --nearest m.mec
    [ $rc -eq $lrc ] && [ "$out" = "$lout" ] && [ "$err" = "$lerr" ] ||
      fail "mec2mep --nearest $(basename "$mec"): status $rc/$lrc, output or errors differ"
  done
  # Each mech file to MTF and each MTF unit of the fixtures to a sheet.
  for mec in "$src"/tests/fixtures/*.mec "$src"/tests/fuzz/mec-corpus/*; do
    rm -rf "$work/w" && mkdir "$work/w" && cp "$mec" "$work/w/m.mec"
    run "$work/w" mec2mtf m.mec
    lrun "$work/w" mec2mtf m.mec
    [ $rc -eq $lrc ] && [ "$out" = "$lout" ] && [ "$err" = "$lerr" ] ||
      fail "mec2mtf $(basename "$mec"): status $rc/$lrc, output or errors differ"
  done
  for mtf in "$src"/tests/fixtures/mtf/*.mtf; do
    [ -e "$mtf" ] || continue
    rm -rf "$work/w" && mkdir "$work/w" && cp "$mtf" "$work/w/u.mtf"
    run "$work/w" mtf2mep u.mtf
    lrun "$work/w" mtf2mep u.mtf
    [ $rc -eq $lrc ] && [ "$out" = "$lout" ] && [ "$err" = "$lerr" ] ||
      fail "mtf2mep $(basename "$mtf"): status $rc/$lrc, output or errors differ"
  done
  # mec2mep -o replaces the sheet through the same safe replace.
  rm -rf "$work/w" && mkdir "$work/w" && cp "$src/examples/KTR-5S.mec" "$work/w/"
  echo old >"$work/w/back.mep"
  run "$work/w" mec2mep -o back.mep KTR-5S.mec
  lrun "$work/w" mec2mep KTR-5S.mec
  [ $rc -eq 0 ] && [ "$(cat "$work/w/back.mep"; echo .)" = "$lout." ] || fail "mec2mep.exe -o back.mep: status $rc, sheet differs"
  # Windows paths: a backslash between folder and name, and a drive (Wine's
  # Z: is the root of the Linux file system).
  mkdir "$work/w/sub"
  run "$work/w" mec2mep -o 'sub\back.mep' KTR-5S.mec
  [ $rc -eq 0 ] && [ "$(cat "$work/w/sub/back.mep"; echo .)" = "$lout." ] || fail "mec2mep.exe -o 'sub\back.mep': status $rc: $err"
  run "$work/w" mec2mep -o "Z:$(tr / '\\' <<<"$work/w/sub/abs.mep")" KTR-5S.mec
  [ $rc -eq 0 ] && [ "$(cat "$work/w/sub/abs.mep"; echo .)" = "$lout." ] || fail "mec2mep.exe -o Z:\...\abs.mep: status $rc: $err"
  [ "$(files "$work/w/sub")" = "$(printf 'abs.mep\nback.mep')" ] || fail "-o left behind: $(files "$work/w/sub")"
  run "$work/w" mec2mep -o KTR-5S.mec KTR-5S.mec
  [ $rc -eq 1 ] && cmp -s "$work/w/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "mec2mep.exe -o over its own input: status $rc"
  ;;

differential)
  count=${SHEETS:-300}
  mkdir "$work/sheets"
  "$linux/tests/sheet_gen" "$work/sheets" "$count" 1723 "$src/examples/kestrel.mep" "$src"/tests/fuzz/corpus/*.mep \
    "$src/tests/fixtures/typos.mep" || { echo "sheet_gen failed"; exit 1; }
  # Each sheet alone in its folder, converted by both; four Wine runs at once.
  for sheet in "$work"/sheets/*.mep; do
    g=$(basename "$sheet" .mep)
    mkdir -p "$work/l/$g" "$work/w/$g"
    cp "$sheet" "$work/l/$g/" && cp "$sheet" "$work/w/$g/"
    (cd "$work/l/$g" && "$linux/mep2mec" "$g" >../$g.out 2>../$g.err; echo $? >../$g.rc)
  done
  export wine win work
  ls "$work/sheets" | sed 's/\.mep$//' | xargs -P 4 -I{} sh -c \
    'cd "$work/w/{}" && "$wine" "$win/mep2mec.exe" {} </dev/null >../{}.out 2>../{}.err; echo $? >../{}.rc'
  compared=0
  for sheet in "$work"/sheets/*.mep; do
    g=$(basename "$sheet" .mep) before=$failures
    cmp -s "$work/l/$g.rc" "$work/w/$g.rc" || fail "$g: status $(cat "$work/w/$g.rc") under Wine, $(cat "$work/l/$g.rc") on Linux"
    cmp -s "$work/l/$g.out" "$work/w/$g.out" || fail "$g: standard output differs"
    # The Linux file is named by the code's bytes, the Windows one by their
    # code page 437 characters (Wine keeps names as UTF-8).
    nl=0
    for f in "$work/l/$g"/*.mec; do
      [ -e "$f" ] || continue
      nl=$((nl + 1))
      name=$(basename "$f" | iconv -f CP437 -t UTF-8)
      cmp -s "$f" "$work/w/$g/$name" || fail "$g: $name differs or is missing under Wine"
    done
    nw=$(find "$work/w/$g" -name '*.mec' | wc -l)
    [ "$nl" -eq "$nw" ] || fail "$g: $nw mech files under Wine, $nl on Linux"
    # What each said, to explain a difference.
    if [ $failures -ne $before ]; then
      echo "$g: standard error under Wine: $(tr -d '\r' <"$work/w/$g.err")"
      echo "$g: standard error on Linux: $(cat "$work/l/$g.err")"
    fi
    compared=$((compared + 1))
  done
  [ "$compared" -eq "$count" ] || fail "compared $compared of $count sheets"
  # All of them in one batch, the folder listed by each system, with the
  # MTF units of the fixtures among them.
  mkdir -p "$work/bl/out" "$work/bw/out"
  cp "$src"/tests/fixtures/mtf/*.mtf "$work/sheets/"
  cp -r "$work/sheets" "$work/bl/" && cp -r "$work/sheets" "$work/bw/"
  run "$work/bw" mepbatch -o out sheets
  lrun "$work/bl" mepbatch -o out sheets
  [ $rc -eq $lrc ] || fail "mepbatch: status $rc under Wine, $lrc on Linux"
  [ "$out" = "$(printf %s "$lout" | by_rule)
" ] || fail "mepbatch: standard output differs: $(diff <(printf %s "$lout" | by_rule) <(printf %s "$out") | head -5)"
  for f in "$work"/bl/out/*; do
    name=$(basename "$f" | iconv -f CP437 -t UTF-8)
    cmp -s "$f" "$work/bw/out/$name" || fail "mepbatch: $name differs or is missing under Wine"
  done
  [ "$(ls "$work/bl/out" | wc -l)" -eq "$(ls "$work/bw/out" | wc -l)" ] || fail "mepbatch: another number of files"
  echo "compared $compared sheets one by one and in one batch"
  ;;

names)
  # A sheet whose code is CODE (its bytes), written into a fresh folder.
  sheet_with_code() {
    rm -rf "$work/n" && mkdir "$work/n"
    { head -n 1 "$src/examples/kestrel.mep"; printf 'Mech %s Name Of It\r\n' "$1"; tail -n +3 "$src/examples/kestrel.mep"; } >"$work/n/s.mep"
  }
  refused=('A\B' 'A/B' 'A:B' 'C:X' 'A*B' 'A?B' 'A"B' 'A<B' 'A>B' 'A|B' $'A\x01B' $'A\x1fB' 'AB.' 'AB..'
           CON con Con.x NUL nul.txt PRN AUX aux.a.b COM1 com9 LPT1 lpt9.x $'COM\xfd' CONIN\$ conout\$)
  for code in "${refused[@]}"; do
    sheet_with_code "$code"
    run "$work/n" mep2mec s
    shown=$(printf %s "$code" | od -An -c | tr -s ' ')
    [ $rc -eq 1 ] || fail "code [$shown]: status $rc, expected 1"
    [ "$(files "$work/n")" = "s.mep" ] || fail "code [$shown]: files $(files "$work/n" | tr '\n' ' ')"
    case $err in
    "mep2mec: design code '"*"; no file written"*) [ "$(printf %s "$err" | wc -l)" -eq 0 ] || fail "code [$shown]: more than one line: $err" ;;
    *) fail "code [$shown]: message '$err'" ;;
    esac
    # mepbatch refuses it the same way, and goes on.
    run "$work/n" mepbatch s.mep
    [ $rc -eq 1 ] && [ "$(files "$work/n")" = "s.mep" ] || fail "mepbatch, code [$shown]: status $rc, files $(files "$work/n")"
  done
  # Near misses name ordinary files.
  for code in COM0 LPT0 COM10 CONSOLE NULL AUXX CO.N PRNX A.B .AB A-B $'\x82A'; do
    sheet_with_code "$code"
    run "$work/n" mep2mec s
    [ $rc -eq 0 ] || fail "code $code: status $rc: $err"
    [ "$(files "$work/n" | wc -l)" -eq 2 ] || fail "code $code: files $(files "$work/n" | tr '\n' ' ')"
  done
  # Codes whose file names differ only in letter case name one file here,
  # the DOS letters as their Unicode counterparts (0x82 é, 0x90 É; 0x81 ü,
  # 0x9A Ü): the later sheet fails with its reason, the earlier file stays.
  # Codes that differ otherwise are files of their own.
  while IFS='|' read -r first second same; do
    rm -rf "$work/n" && mkdir -p "$work/n/out"
    for s in 1 2; do
      code=$first
      [ $s = 2 ] && code=$second
      { head -n 1 "$src/examples/kestrel.mep"; printf "Mech $code Sheet $s\r\n"; tail -n +3 "$src/examples/kestrel.mep"; } >"$work/n/s$s.mep"
    done
    run "$work/n" mepbatch -o out s1.mep s2.mep
    if [ "$same" = same ]; then
      [ $rc -eq 1 ] && [ "$(ls "$work/n/out" | wc -l)" -eq 1 ] || fail "mepbatch $first, $second: status $rc, files $(files "$work/n/out" | tr '\n' ' ')"
      grep -a -q 'Sheet 1' "$work/n/out/"* || fail "mepbatch $first, $second: the first sheet's file was replaced"
      printf %s "$out" | grep -q -x 'Converted 1 of 2 sheets' && printf %s "$out" | grep -q -x 'Failed: s2.mep' ||
        fail "mepbatch $first, $second: output '$out'"
      printf %s "$err" | grep -q "^mepbatch: 's2.mep' gives the code '.*', whose file on this system is that of the code '.*' of 's1.mep'; not written over it$" ||
        fail "mepbatch $first, $second: message '$err'"
    else
      [ $rc -eq 0 ] && [ "$(ls "$work/n/out" | wc -l)" -eq 2 ] || fail "mepbatch $first, $second: status $rc, files $(files "$work/n/out" | tr '\n' ' ')"
    fi
  done <<'EOF'
AB-1|ab-1|same
Kestrel|KESTREL|same
\x82X|\x90X|same
A\x81-\x82|a\x9a-\x90|same
\x82X|eX|other
\xe1X|SSX|other
AB-1|AB-2|other
EOF
  ;;

replace)
  mkdir "$work/r"
  cp "$src/examples/kestrel.mep" "$work/r/"
  # Over an existing file of other bytes.
  echo "earlier bytes" >"$work/r/KTR-5S.mec"
  run "$work/r" mep2mec kestrel
  [ $rc -eq 0 ] && cmp -s "$work/r/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "replace over an existing file: status $rc: $err"
  [ "$(files "$work/r")" = "$(printf 'KTR-5S.mec\nkestrel.mep')" ] || fail "left behind: $(files "$work/r")"
  # Over a file with the read-only attribute (Wine shows a file without
  # write permission as read-only): refused, untouched.
  echo "read-only bytes" >"$work/r/KTR-5S.mec"
  chmod a-w "$work/r/KTR-5S.mec"
  run "$work/r" mep2mec kestrel
  [ $rc -eq 1 ] || fail "read-only: status $rc"
  [ "$err" = "mep2mec: cannot write 'KTR-5S.mec': Permission denied" ] || fail "read-only: message '$err'"
  [ "$(cat "$work/r/KTR-5S.mec")" = "read-only bytes" ] || fail "read-only file changed"
  [ "$(files "$work/r")" = "$(printf 'KTR-5S.mec\nkestrel.mep')" ] || fail "read-only: left behind: $(files "$work/r")"
  run "$work/r" mepbatch kestrel.mep
  [ $rc -eq 1 ] && [ "$(cat "$work/r/KTR-5S.mec")" = "read-only bytes" ] || fail "mepbatch over read-only: status $rc"
  rm -f "$work/r/KTR-5S.mec"
  # A folder in the way: the move fails after the file was written; the
  # temporary file goes, the folder stays.
  mkdir "$work/r/KTR-5S.mec"
  for prog in mep2mec mepbatch; do
    arg=kestrel
    [ $prog = mepbatch ] && arg=kestrel.mep
    run "$work/r" $prog $arg
    [ $rc -eq 1 ] || fail "$prog, folder in the way: status $rc"
    [ "$(files "$work/r")" = "$(printf 'KTR-5S.mec\nkestrel.mep')" ] || fail "$prog, folder in the way: left behind: $(files "$work/r")"
    [ -d "$work/r/KTR-5S.mec" ] || fail "$prog: the folder in the way is gone"
  done
  printf %s "$err" | grep -q "^mepbatch: cannot replace 'KTR-5S.mec': " || fail "mepbatch, folder in the way: message '$err'"
  rmdir "$work/r/KTR-5S.mec"
  # mepbatch writes many in groups, each flushed before its moves: 70 sheets
  # make two groups.
  mkdir "$work/r/many" "$work/r/out"
  for i in $(seq 1 70); do sed "2s/KTR-5S/K$i/" "$src/examples/kestrel.mep" >"$work/r/many/k$i.mep"; done
  run "$work/r" mepbatch -o out many
  [ $rc -eq 0 ] && [ "$(ls "$work/r/out" | wc -l)" -eq 70 ] || fail "mepbatch of 70 sheets: status $rc, $(ls "$work/r/out" | wc -l) files"
  [ -z "$(find "$work/r" -name '*.tmp')" ] || fail "temporary files left: $(find "$work/r" -name '*.tmp')"
  ;;

unicode)
  mkdir "$work/u"
  cp "$src/examples/kestrel.mep" "$work/u/Götterdämmerung.mep"
  run "$work/u" mep2mec Götterdämmerung
  [ $rc -eq 0 ] && cmp -s "$work/u/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "mep2mec.exe Götterdämmerung: status $rc: $err"
  run "$work/u" mep2mec Götterdämmerung-not-there
  [ "$err" = "mep2mec: cannot open 'Götterdämmerung-not-there.mep': No such file or directory" ] || fail "message: '$err'"
  # The code's DOS bytes 0x82 0x81 0xE1 are é, ü and ß in the file name.
  sed $'2s/.*/Mech D\x82\x81\xe1-1 Name/' "$src/examples/kestrel.mep" >"$work/u/dos.mep"
  run "$work/u" mep2mec dos
  [ $rc -eq 0 ] && [ -f "$work/u/Déüß-1.mec" ] || fail "code D\\x82\\x81\\xe1-1: status $rc, files $(files "$work/u" | tr '\n' ' ')"
  # A name with blanks and quotes reaches the program as one word.
  cp "$src/examples/kestrel.mep" "$work/u/my sheet 'ä'.mep"
  rm -f "$work/u/KTR-5S.mec"
  run "$work/u" mep2mec "my sheet 'ä'"
  [ $rc -eq 0 ] && cmp -s "$work/u/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "mep2mec.exe \"my sheet 'ä'\": status $rc: $err"
  # A folder of Unicode names listed by mepbatch, in the order of their bytes.
  mkdir "$work/u/Ordner ä" "$work/u/Ordner ä/sub.mep"
  cp "$work/u/dos.mep" "$work/u/Ordner ä/ñ.mep"
  cp "$src/examples/kestrel.mep" "$work/u/Ordner ä/Ärger.mep"
  cp "$src/examples/kestrel.mep" "$work/u/Ordner ä/a.mepx"
  cp "$src/examples/kestrel.mep" "$work/u/Ordner ä/b.mep"
  mkdir "$work/u/out"
  run "$work/u" mepbatch -o out "Ordner ä"
  lrun "$work/u" mepbatch -o out "Ordner ä"
  # Ärger.mep gives the code b.mep gave: both fail it alike.
  [ $rc -eq $lrc ] && [ "$out" = "$(printf %s "$lout" | by_rule)
" ] || fail "mepbatch of a Unicode folder: status $rc: '$out' against '$lout'"
  printf %s "$out" | grep -q -x -F 'Ordner ä\ñ.mep -> out\Déüß-1.mec: 7 weapons, 71 slots, 0 critical lines not recognised' ||
    fail "mepbatch.exe names the sheet or the file otherwise: $out"
  [ -f "$work/u/out/Déüß-1.mec" ] || fail "mepbatch of a Unicode folder: no Déüß-1.mec"
  ;;

interrupt)
  # Ctrl-C while the run is held at a write of its weapon lines with its
  # temporary file open (tests/interrupt_win.cpp); Wine gives the run a
  # console on a terminal. (mepbatch prints nothing while its files are
  # open, so nothing holds it there; its files are on the same list.)
  mkdir "$work/i"
  cp "$src/examples/kestrel.mep" "$work/i/"
  echo "an earlier file" >"$work/i/KTR-5S.mec"
  (cd "$work/i" && script -qec "'$wine' '$win/tests/interrupt_win.exe' '$win/mep2mec.exe' kestrel 2>'$work/verdict'" /dev/null \
    </dev/null >/dev/null)
  rc=$?
  [ $rc -eq 0 ] || fail "Ctrl-C: $(cat "$work/verdict")"
  [ "$(files "$work/i")" = "$(printf 'KTR-5S.mec\nkestrel.mep')" ] || fail "Ctrl-C: left behind: $(files "$work/i")"
  [ "$(cat "$work/i/KTR-5S.mec")" = "an earlier file" ] || fail "Ctrl-C: the earlier file changed"
  ;;

console)
  # On a console: Wine gives a run one on a terminal and draws it there
  # with ANSI sequences, which show what the program did to it: the cursor
  # home before the first line (what the clearing erases, the start group
  # reads back from the console), the
  # rear search's lines in the console attribute 2 (Wine's green) and the
  # attribute put back before the next line, the name's DOS byte 0x82 as é.
  mkdir "$work/c"
  { head -n 1 "$src/examples/kestrel.mep"; printf 'Mech KTR-5S K\x82strel Striker\r\n'; tail -n +3 "$src/examples/kestrel.mep"; } \
    >"$work/c/k.mep"
  # The console is the run's own, so it ends asking for a key: one is typed.
  (cd "$work/c" && printf x | timeout 60 script -qec "'$wine' '$win/mep2mec.exe' k" "$work/typescript" >/dev/null)
  rc=$?
  [ $rc -eq 0 ] && [ -f "$work/c/KTR-5S.mec" ] || fail "mep2mec.exe on a console: status $rc"
  shown=$work/typescript
  # Before the first of the rear search's lines the cursor is put home.
  homed=$(awk '/11 >\(R\)/ { exit } /\033\[H/ { n++ } END { print n + 0 }' "$shown")
  [ "$homed" -ge 1 ] || fail "the console was not cleared: cursor home $homed times"
  grep -a -q 'Press any key to close this window' "$shown" || fail "mep2mec.exe on a console of its own did not ask for a key"
  LC_ALL=C grep -a -q -P '\e\[[0-9;]*32m11 >\(R\) Medium Laser<>\(R\) Flamer' "$shown" ||
    fail "the rear search's lines are not in the trace colour: $(grep -a 'Flamer' "$shown" | od -c | head -3)"
  LC_ALL=C grep -a -q -P '\e\[0?m(\e\[\?25[hl])*KTR-5S K\xc3\xa9strel Striker' "$shown" ||
    fail "the attribute was not put back, or 0x82 not shown as é: $(grep -a 'KTR-5S' "$shown" | od -c | head -3)"
  ;;

start)
  mkdir "$work/s"
  cp "$src/examples/kestrel.mep" "$work/s/"
  programs=$(sed -n 's/^set(MEP2MEC_PROGRAMS \(.*\))$/\1/p' "$src/CMakeLists.txt")
  # on_console FILE KEYS COMMAND: COMMAND on a console of its own (Wine
  # makes one on a terminal), KEYS typed there; what it showed into FILE.
  on_console() {
    local shown=$1 keys=$2
    shift 2
    printf %s "$keys" | (cd "$work/s" && timeout 60 script -qec "$*" "$shown.raw" >/dev/null)
    rc=$?
    # What the console showed, without the sequences Wine draws it with
    # (a cursor moved right is as many blanks).
    perl -pe 's/\e\[K//g; s/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[a-zA-Z]//g' "$shown.raw" >"$shown"
  }
  prompt='Press any key to close this window'
  # Started from Explorer: a console of its own and standard input on it.
  # Each program ends by asking for a key, and ends at the first key; its
  # status is its own.
  for prog in $programs; do
    on_console "$work/shown" x "'$wine' '$win/$prog.exe' --version"
    [ $rc -eq 0 ] && grep -a -q "$prompt" "$work/shown" && grep -a -q "$prog [0-9]" "$work/shown" ||
      fail "$prog.exe on a console of its own: status $rc, $(grep -a -c "$prompt" "$work/shown") prompts"
  done
  on_console "$work/shown" x "'$wine' '$win/mep2mec.exe'"
  [ $rc -eq 1 ] && grep -a -q "$prompt" "$work/shown" && grep -a -q "Usage: MechName" "$work/shown" ||
    fail "mep2mec.exe without a name on a console of its own: status $rc, no usage or no prompt"
  # It waits: with nothing typed, a run on a console of its own lasts until
  # the console's input ends (after 4 s here); the same run with its input
  # elsewhere ends at once.
  for input in console elsewhere; do
    redirect=
    [ $input = elsewhere ] && redirect='</dev/null'
    start=$(date +%s%N)
    (sleep 4) | { cd "$work/s" && timeout 60 script -qec "'$wine' '$win/mepcheck.exe' --version $redirect" /dev/null >/dev/null
                  date +%s%N >"$work/end"; }
    took=$((($(cat "$work/end") - start) / 1000000))
    if [ $input = console ]; then
      [ $took -ge 3500 ] || fail "mepcheck.exe on a console of its own ended after $took ms, without waiting for a key"
    else
      [ $took -lt 3500 ] || fail "mepcheck.exe with its input elsewhere waited $took ms"
    fi
  done
  # Never otherwise: standard input elsewhere, a console another program
  # (a shell) shares, no console at all. Nothing is typed: a wait would
  # last until the timeout.
  for command in "'$wine' '$win/mepcheck.exe' --version </dev/null" "'$wine' cmd /c '$win/mepcheck.exe' --version"; do
    on_console "$work/shown" "" "$command"
    [ $rc -eq 0 ] && ! grep -a -q "$prompt" "$work/shown" || fail "$command: status $rc, $(grep -a -c "$prompt" "$work/shown") prompts"
  done
  run "$work/s" mepcheck --version
  [ $rc -eq 0 ] && [ "$out" = "mepcheck $(sed -n 's/^project(mep2mec VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
" ] && [ -z "$err" ] || fail "mepcheck.exe --version without a console: status $rc: '$out$err'"

  # A sheet dropped on the program: its whole Windows path, ".mep" and all,
  # from another folder; the mech file goes to the current folder.
  mkdir "$work/s/elsewhere"
  dropped="Z:$(tr / '\\' <<<"$work/s/kestrel.mep")"
  for prog in mep2mec mepcheck; do
    run "$work/s/elsewhere" $prog "$dropped"
    lrun "$work/s/elsewhere" $prog "$work/s/kestrel"
    [ $rc -eq $lrc ] && [ "$out" = "$lout" ] || fail "$prog.exe $dropped: status $rc: $err"
  done
  cmp -s "$work/s/elsewhere/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "mep2mec.exe $dropped: no KTR-5S.mec where it ran"
  rm -rf "$work/s/elsewhere"

  # A device for a name: refused, nothing written.
  for name in NUL nul COM1 con aux.x; do
    for prog in mep2mec mepcheck; do
      run "$work/s" $prog "$name"
      [ $rc -eq 1 ] && [ "$err" = "$prog: cannot open '$name.mep': No such device" ] || fail "$prog.exe $name: status $rc: '$err'"
    done
    [ "$(files "$work/s")" = kestrel.mep ] || fail "mep2mec.exe $name wrote $(files "$work/s" | tr '\n' ' ')"
  done

  # A target another program holds open, shared with none: refused as in
  # use, the file as it was, no temporary file left.
  echo "held bytes" >"$work/s/KTR-5S.mec"
  for prog in mep2mec mepbatch; do
    arg=kestrel
    [ $prog = mepbatch ] && arg=kestrel.mep
    (cd "$work/s" && "$wine" "$win/tests/start_win.exe" hold KTR-5S.mec "$win/$prog.exe" $arg </dev/null >"$work/.out" 2>"$work/.err")
    rc=$?
    err=$(tr -d '\r' <"$work/.err")
    [ $rc -eq 1 ] && [ "$err" = "$prog: cannot replace 'KTR-5S.mec': in use by another program" ] ||
      fail "$prog.exe over a file held open: status $rc: '$err'"
    [ "$(cat "$work/s/KTR-5S.mec")" = "held bytes" ] && [ "$(files "$work/s")" = "$(printf 'KTR-5S.mec\nkestrel.mep')" ] ||
      fail "$prog.exe over a file held open: files $(files "$work/s" | tr '\n' ' ')"
  done
  rm -f "$work/s/KTR-5S.mec"

  # Clearing the console clears its window: the lines scrolled out of it
  # stay, and the program's first line stands at the window's top.
  on_console "$work/shown" "" "'$wine' '$win/tests/start_win.exe' window '$win/mep2mec.exe' kestrel 2>'$work/rows'"
  [ $rc -eq 0 ] || fail "mep2mec.exe on a console with lines above its window: status $rc"
  [ "$(sed -n 1,2p "$work/rows" | tr -d '\r')" = "$(printf 'MARKER\nMARKER')" ] ||
    fail "the lines above the console's window were erased: $(tr -d '\r' <"$work/rows" | tr '\n' '|')"
  [ "$(sed -n 3p "$work/rows" | tr -d '\r')" != STALE ] || fail "the console's window was not cleared"

  # UTF-8 text on a console: é and Ü shown as themselves (U+FFFD is what a
  # character handed over a byte at a time becomes).
  { head -n 1 "$src/examples/kestrel.mep"; printf 'Mech KTR-5S K\x82strel \x9aber\r\n'; tail -n +3 "$src/examples/kestrel.mep"; } >"$work/s/u.mep"
  (cd "$work/s" && "$linux/mep2mec" u >/dev/null && mv KTR-5S.mec u.mec)
  cp "$work/s/u.mep" "$work/s/Über.mep"
  for command in "mecdump.exe u.mec" "mepcheck.exe u" "mepbatch.exe -o out Über.mep"; do
    rm -rf "$work/s/out" && mkdir "$work/s/out"
    on_console "$work/shown" "" "'$wine' '$win/'$command </dev/null"
    clean=$(cat "$work/shown")
    [ $rc -eq 0 ] || [ $rc -eq 2 ] || fail "$command on a console: status $rc"
    if printf %s "$clean" | grep -q $'\xef\xbf\xbd'; then fail "$command on a console: characters shown as U+FFFD"; fi
    case $command in
    mecdump*) printf %s "$clean" | grep -q 'Késtrel Über' || fail "$command on a console: the name is not shown as Késtrel Über" ;;
    mepcheck*) printf %s "$clean" | grep -q '"Life·Support"' || fail "$command on a console: the blanks are not shown as ·" ;;
    mepbatch*) printf %s "$clean" | grep -q -F 'Über.mep -> out\KTR-5S.mec: 7 weapons' || fail "$command on a console: the sheet's name is not shown as Über.mep" ;;
    esac
  done
  rm -rf "$work/s/u.mep" "$work/s/Über.mep" "$work/s/u.mec" "$work/s/out"

  # The resources: version, what the program is, the licence; the manifest
  # asks for no elevation and takes long paths.
  version=$(sed -n 's/^project(mep2mec VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
  for prog in $programs; do
    "$wine" "$win/tests/start_win.exe" resources "$win/$prog.exe" </dev/null >"$work/res" 2>&1
    what=$(sed -n "/^\.SH NAME/{n;s/^$prog \\\\- //p}" "$src/man/$prog.1")
    for want in "ProductName=mep2mec" "ProductVersion=$version" "FileVersion=$version" "FileDescription=$what" \
                "OriginalFilename=$prog.exe"; do
      grep -q -x -F "$want" <(tr -d '\r' <"$work/res") || fail "$prog.exe: no $want in its resources: $(head -8 "$work/res")"
    done
    grep -q '^LegalCopyright=Copyright (c) .*MIT License' "$work/res" || fail "$prog.exe: no licence in its resources"
    grep -q '<requestedExecutionLevel level="asInvoker"' "$work/res" && grep -q '<longPathAware [^>]*>true</longPathAware>' "$work/res" ||
      fail "$prog.exe: its manifest lacks asInvoker or longPathAware"
  done

  # Paths beyond 260 characters: a sheet and an output folder that deep.
  deep=$work/s
  for i in 1 2 3 4 5 6; do deep=$deep/folder-of-fifty-characters-to-make-the-path-long-$i; done
  mkdir -p "$deep/out" && cp "$src/examples/kestrel.mep" "$deep/"
  [ ${#deep} -gt 260 ] || fail "the deep folder is only ${#deep} characters"
  run "$work/s" mepbatch -o "Z:$(tr / '\\' <<<"$deep/out")" "Z:$(tr / '\\' <<<"$deep/kestrel.mep")"
  [ $rc -eq 0 ] && cmp -s "$deep/out/KTR-5S.mec" "$src/examples/KTR-5S.mec" || fail "mepbatch.exe at ${#deep} characters: status $rc: $err"
  ;;

*)
  echo "unknown group $group"
  exit 2
  ;;
esac
[ ! -s "$WINE_RUN_LOG" ] || cat "$WINE_RUN_LOG"
exit $status
