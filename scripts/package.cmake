# The Debian package of the programs (cmake -DMEP2MEC_PACKAGE=ON, then cpack;
# make dist does both): the static programs in /usr/bin, the manual pages
# compressed in /usr/share/man/man1, the copyright, changelog, README and
# manual in /usr/share/doc/mep2mec. Made reproducible by SOURCE_DATE_EPOCH, which
# CPack takes for every time in the package.
set(doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${doc})

# The license in Debian's machine-readable copyright format.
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
  "License: Expat\n"
  "${terms}\n")

# The changelog of a native package, its one entry dated by the commit.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch 0)
endif()
execute_process(COMMAND date -u -R -d @${epoch} OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${doc}/changelog
  "mep2mec (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${MEP2MEC_MAINTAINER}  ${changed}\n")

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
# The README and the manual, as in the sources, so that their links hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/mep2mec)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION share/doc/mep2mec)
# Static on purpose: each program starts without a loader and runs alone.
file(WRITE ${doc}/lintian-overrides "mep2mec: statically-linked-binary [usr/bin/*]\n")
install(FILES ${doc}/lintian-overrides DESTINATION share/lintian/overrides RENAME mep2mec)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mep2mec)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MEP2MEC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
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
include(CPack)
