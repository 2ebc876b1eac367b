# Installation and packages: the programs (quadr as built for installing, which never
# writes its own file), the manual pages compressed, bash completion for both, a
# desktop entry that opens quadr in a terminal, the licences of the program and of
# the font compiled into it, and the example problem files. `cpack` in the build
# folder makes a Debian package (files under /usr, its dependencies declared) and a
# .tar.gz of the same tree.
include(GNUInstallDirs)

install(TARGETS quadr-installed quadr-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The example problem files (.pdt and .poly), named in quadr-solve's manual page (the
# page built for the build folder names them under the configured prefix).
set(QUADR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quadr)
set(QUADR_EXAMPLES_DIR ${CMAKE_INSTALL_FULL_DATADIR}/doc/quadr/examples)

# Manual pages: the version line filled in from the project's version, compressed
# without a time stamp or name so that two builds give the same bytes.
find_program(QUADR_GZIP gzip REQUIRED)
set(QUADR_MAN_PAGES quadr.1 quadr-solve.1)
foreach(page ${QUADR_MAN_PAGES})
  configure_file(man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${QUADR_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
    COMMENT "Compressing ${page}")
  list(APPEND QUADR_MAN_GZ ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(quadr_man ALL DEPENDS ${QUADR_MAN_GZ})
# The installed pages name the examples' folder under the prefix that the install
# itself uses (`cmake --install --prefix`, cpack's /usr), so they are filled in again
# when installing, each install (DESTDIR and prefix) in a folder of its own, so that
# installs at the same time from one build folder do not meet.
foreach(page ${QUADR_MAN_PAGES})
  install(CODE "
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(QUADR_EXAMPLES_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/quadr/examples\")
    string(MD5 installKey \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
    set(pageDir \"${CMAKE_BINARY_DIR}/man-install/\${installKey}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/man/${page}\" \"\${pageDir}/${page}\" @ONLY)
    execute_process(COMMAND \"${QUADR_GZIP}\" -9 -n -c \"\${pageDir}/${page}\"
      OUTPUT_FILE \"\${pageDir}/${page}.gz\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"cannot compress ${page}\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\" TYPE FILE
      FILES \"\${pageDir}/${page}.gz\")")
endforeach()

# One completion script serves both programs; bash-completion loads it by the
# command's name.
foreach(program quadr quadr-solve)
  install(FILES dist/quadr.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
install(FILES dist/quadr.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Licences, the Debian copyright summary and the examples under share/doc/quadr.
install(FILES LICENSE data/FONT-LICENSE dist/copyright DESTINATION ${QUADR_DOC_DIR})
configure_file(dist/changelog ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${QUADR_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/dist/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog)
add_custom_target(quadr_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${QUADR_DOC_DIR})
file(GLOB QUADR_EXAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.pdt ${CMAKE_SOURCE_DIR}/examples/*.poly)
install(FILES ${QUADR_EXAMPLE_FILES} DESTINATION ${QUADR_DOC_DIR}/examples)

# ---- Packages ------------------------------------------------------------------------

set(QUADR_PACKAGE_MAINTAINER "Quadrello developers <quadr@example.org>" CACHE STRING
  "The maintainer named in the Debian package")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME quadr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUADR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pentomino covering solver for the text screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR under the package prefix, so that what the install fills in
# (the examples' folder in the manual pages) names /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/" "/\\\\.git/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description, below the summary line; cpack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quadrello covers shapes with the twelve pentominoes (the five-square pieces
F I L N P T U V W X Y Z). The user draws a shape or picks one of 124 built-in
problems, restricts the pieces, and the program finds every covering by
exhaustive search and pages through them on a full-screen 80 x 25 colour text
screen. Problems are kept as small text files; solutions can be written as
plain text, Epson or LaserJet printer files, PDF, SVG and PNG pages.

quadr-solve runs the same search from the command line, for scripts: counts,
the coverings as words, pictures or JSON, and the pages.")
# The fonts cairo sets the pages' text in; the drawing libraries too where they are
# opened at run time, since the package tools see only what is linked.
set(QUADR_DEPENDS "fonts-dejavu-core")
if(NOT QUADR_LINK_DRAWING)
  string(APPEND QUADR_DEPENDS ", libcairo2 (>= 1.16), libpng16-16 (>= 1.6)")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${QUADR_DEPENDS})
# The libraries the programs are linked against (libc, and cairo and libpng when
# linked) are found by dpkg-shlibdeps where it is installed (dpkg-dev).
find_program(QUADR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUADR_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6 (>= 2.34)")
endif()
include(CPack)
