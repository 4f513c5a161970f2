# The Debian package of the programs (cmake -DMEP2MEC_PACKAGE=ON, then cpack;
# make dist does both): the static programs in /usr/bin, the manual pages
# compressed in /usr/share/man/man1, the copyright and changelog in
# /usr/share/doc/mep2mec. Made reproducible by SOURCE_DATE_EPOCH, which
# CPack takes for every time in the package.
set(doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${doc})

# The time of the release: SOURCE_DATE_EPOCH when given; in the source
# archive its stamp, the file source-date; in a checkout the last commit's.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(MEP2MEC_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(EXISTS ${PROJECT_SOURCE_DIR}/source-date)
  file(STRINGS ${PROJECT_SOURCE_DIR}/source-date MEP2MEC_EPOCH LIMIT_COUNT 1)
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE MEP2MEC_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT MEP2MEC_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no time for the package: set SOURCE_DATE_EPOCH (a checkout has it from git, the source archive from source-date)")
endif()

# The copyright in Debian's machine-readable format: mep2mec's licence, and
# the libraries each static program carries (their source packages in
# Built-Using, below; their notices in THIRD-PARTY.txt of the archives).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" terms "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(WRITE ${doc}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: mep2mec\n\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n\n"
  "Files: usr/bin/*\n"
  "Copyright: ${holder}\n"
  "           1991-2022 Free Software Foundation, Inc. and the other authors of the GNU C Library\n"
  "           1986-2022 Free Software Foundation, Inc. (GCC's libstdc++ and libgcc)\n"
  "License: Expat and LGPL-2.1+ and GPL-3+ with GCC-exception-3.1\n"
  "Comment: The programs are linked statically, so each one holds, besides\n"
  " mep2mec's own code (Expat), parts of the GNU C Library (glibc, LGPL-2.1+)\n"
  " and of GCC's runtime libraries libstdc++ and libgcc (GPL-3+ with the GCC\n"
  " Runtime Library Exception 3.1). Built-Using names the source packages they\n"
  " were taken from; the source archive mep2mec-VERSION.tar.gz rebuilds the\n"
  " programs against another version of them.\n\n"
  "License: Expat\n"
  "${terms}\n\n"
  "License: LGPL-2.1+\n"
  " This library is free software; you can redistribute it and/or modify it\n"
  " under the terms of the GNU Lesser General Public License as published by\n"
  " the Free Software Foundation; either version 2.1 of the License, or (at\n"
  " your option) any later version.\n"
  " .\n"
  " On Debian systems, the complete text of the GNU Lesser General Public\n"
  " License version 2.1 can be found in /usr/share/common-licenses/LGPL-2.1.\n\n"
  "License: GPL-3+ with GCC-exception-3.1\n"
  " These libraries are free software; you can redistribute them and/or\n"
  " modify them under the terms of the GNU General Public License as published\n"
  " by the Free Software Foundation; either version 3, or (at your option) any\n"
  " later version.\n"
  " .\n"
  " Under Section 7 of GPL version 3, you are granted additional permissions\n"
  " described in the GCC Runtime Library Exception, version 3.1, as published\n"
  " by the Free Software Foundation: a program compiled by GCC may carry these\n"
  " libraries under terms of its choice.\n"
  " .\n"
  " On Debian systems, the complete text of the GNU General Public License\n"
  " version 3 can be found in /usr/share/common-licenses/GPL-3; the exception\n"
  " is in /usr/share/doc/gcc-12-base/copyright.\n")

# The source packages of the static libraries linked in, as Debian names
# them: the package that holds each library, and its source and version.
set(built_using)
foreach(library libc.a libstdc++.a libgcc.a libgcc_eh.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path ${path} REALPATH)
  execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE found ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT found EQUAL 0)
    message(FATAL_ERROR "no Debian package holds ${path}, which the programs are linked with")
  endif()
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${owner}
                  OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND built_using "${source}")
endforeach()
list(REMOVE_DUPLICATES built_using)
list(SORT built_using)
string(REPLACE ";" ", " built_using "${built_using}")

# The changelog, made from CHANGELOG.md in Debian's format: an entry
# "## VERSION (YYYY-MM-DD)" and its "- " items become the package's entry of
# that version, dated that day. The newest entry is the release.
# (A ';' would split CMake's list of lines: a mark stands for it meanwhile.)
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md text)
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(changelog "")
set(entry "")
macro(close_entry)
  if(NOT entry STREQUAL "")
    execute_process(COMMAND date -u -R -d "${day} 00:00:00" OUTPUT_VARIABLE dated OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(APPEND changelog "${entry}\n -- ${MEP2MEC_MAINTAINER}  ${dated}\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    close_entry()
    if(NOT changelog STREQUAL "")
      string(APPEND changelog "\n")
    elseif(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
      message(FATAL_ERROR "CHANGELOG.md's newest entry is ${CMAKE_MATCH_1}, not the release ${PROJECT_VERSION}")
    endif()
    set(day ${CMAKE_MATCH_2})
    set(entry "mep2mec (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
  elseif(NOT entry STREQUAL "" AND line MATCHES "^- (.*)$")
    string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
  elseif(NOT entry STREQUAL "" AND line MATCHES "^  (.*)$")
    string(APPEND entry "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
if(changelog STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md holds no entry \"## ${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()
# Markdown's code quotes are not Debian's.
string(REPLACE "`" "" changelog "${changelog}")
string(REPLACE "<semicolon>" ";" changelog "${changelog}")
file(WRITE ${doc}/changelog "${changelog}")

# Compressed as Debian wants them: gzip -9, no name or time inside.
set(gzipped)
foreach(file ${MEP2MEC_MAN_PAGES} ${doc}/changelog)
  get_filename_component(name ${file} NAME)
  get_filename_component(dir ${file} DIRECTORY)
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nc ${file} > ${file}.gz DEPENDS ${file} VERBATIM)
  list(APPEND gzipped ${file}.gz)
endforeach()
add_custom_target(package-files ALL DEPENDS ${gzipped})
list(FILTER gzipped INCLUDE REGEX "\\.1\\.gz$")

install(TARGETS ${MEP2MEC_PROGRAMS} RUNTIME DESTINATION bin)
install(FILES ${gzipped} DESTINATION share/man/man1)
install(FILES ${doc}/copyright DESTINATION share/doc/mep2mec)
install(FILES ${doc}/changelog.gz DESTINATION share/doc/mep2mec)
# Each override with its reason, in the comment lintian shows beside it.
file(WRITE ${doc}/lintian-overrides
  "# Static on purpose: each program starts without a loader and runs alone on\n"
  "# any Linux; Built-Using names the libraries linked in.\n"
  "mep2mec: statically-linked-binary [usr/bin/*]\n")
install(FILES ${doc}/lintian-overrides DESTINATION share/lintian/overrides RENAME mep2mec)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mep2mec)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MEP2MEC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# CPack knows no Built-Using field: it follows the Source field, on a line
# of its own (lintian here knows Built-Using, not Static-Built-Using).
set(CPACK_DEBIAN_PACKAGE_SOURCE "mep2mec\nBuilt-Using: ${built_using}")
if(MEP2MEC_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MEP2MEC_HOMEPAGE}")
endif()
# xz, as Debian's own packages are: a fifth of gzip's size for the programs.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Static programs depend on nothing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert mech design sheets into the game's mech files")
# The long description; CPack puts the summary before it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "mep2mec converts the design sheet NAME.mep, the text export of a DOS design
tool for walking armoured combat vehicles, into the binary unit file the game
loads, byte for byte. Its companions work with the same code: mecdump shows
what a mech file holds (as text, JSON or a record sheet picture), mepcheck
tells what each critical line of a sheet became, mepbatch converts many
sheets at once, mec2mep writes the design sheet of a mech file, and mtf2mep
and mec2mtf go between design sheets and MTF units.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${MEP2MEC_MAINTAINER}")
# The time of every entry: SOURCE_DATE_EPOCH when given, else the stamp of
# the sources (MEP2MEC_EPOCH above), so a plain cpack of the
# source archive gives the release's package.
file(WRITE ${CMAKE_BINARY_DIR}/cpack-time.cmake
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${MEP2MEC_EPOCH})\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack-time.cmake)
include(CPack)
