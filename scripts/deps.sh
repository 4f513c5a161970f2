#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing;
# with the argument "web", also those of the page and its browser tests;
# with "windows", the cross compiler, the GoogleTest sources and Wine; with
# "dist", what the release files are made and checked with.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# man-db, groff-base (groff's nroff) and bsdextrautils (col): the documents
# test renders every manual page.
for pkg in cmake make g++ libgtest-dev clang libclang-rt-14-dev valgrind nlohmann-json3-dev libxml2-dev util-linux bsdutils strace acl attr \
  man-db groff-base bsdextrautils; do
  have "$pkg" || need+=("$pkg")
done
# The page: the C++ core compiled to WebAssembly, and a real browser with
# fonts for its tests, and poppler-utils to read back the PDF of its printing;
# the Windows build with Wine. Their recommendations are not needed.
lean=()
if [ "${1:-}" = web ]; then
  for pkg in emscripten chromium fonts-liberation poppler-utils; do
    have "$pkg" || lean+=("$pkg")
  done
fi
if [ "${1:-}" = windows ]; then
  for pkg in g++-mingw-w64-x86-64-posix googletest wine64; do
    have "$pkg" || lean+=("$pkg")
  done
fi
# make dist: its archives and the package check.
if [ "${1:-}" = dist ]; then
  for pkg in zip unzip lintian; do
    have "$pkg" || lean+=("$pkg")
  done
fi
if [ ${#need[@]} -gt 0 ] || [ ${#lean[@]} -gt 0 ]; then
  echo "installing: ${need[*]} ${lean[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  [ ${#need[@]} -eq 0 ] || $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  [ ${#lean[@]} -eq 0 ] || $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${lean[@]}" >/dev/null
fi
