# Installing the tool like a Linux desktop program, and the Debian package built
# from the same rules (cpack -G DEB). Included after every target is defined, so
# programs that are optional in a tree (quenbo-cli) are installed when they exist.
include(GNUInstallDirs)

set(_quenbo_programs)
foreach(_program quenbo quenbo-sim quenbo-cli)
  if(TARGET ${_program})
    list(APPEND _quenbo_programs ${_program})
  endif()
endforeach()
install(TARGETS ${_quenbo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, made by help2man from each program's own --help and --version, so a
# page never lists options the program does not have. The window's page names the
# settings file an installed copy uses (its --help otherwise names the build tree's).
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN help2man)
  # help2man is a Perl program, so Perl is there wherever help2man is.
  find_program(PERL perl)
  if(HELP2MAN AND PERL)
    set(_man_quenbo "configuration and service tool for the ZN-KB05 interface board")
    set(_man_quenbo-cli "script the ZN-KB05 interface board from a shell")
    set(_man_quenbo-sim "simulated ZN-KB05 interface board for trying and testing the tool")
    set(_man_help_quenbo "--help --ini '~/.config/quenbo/quenbo.ini'")
    set(_mandir ${PROJECT_BINARY_DIR}/man)
    set(_manpages)
    foreach(_program ${_quenbo_programs})
      set(_help "--help")
      if(DEFINED _man_help_${_program})
        set(_help "${_man_help_${_program}}")
      endif()
      # Sections --help cannot give (files, see also), when the program has them.
      set(_extra ${PROJECT_SOURCE_DIR}/dist/linux/${_program}.h2m)
      set(_include)
      if(EXISTS ${_extra})
        set(_include --include=${_extra})
      else()
        set(_extra)
      endif()
      add_custom_command(OUTPUT ${_mandir}/${_program}.1.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_mandir}
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                ${HELP2MAN} --no-info --section=1 "--name=${_man_${_program}}" "--help-option=${_help}"
                --version-string=${PROJECT_VERSION}
                ${_include} --output=${_mandir}/${_program}.1 $<TARGET_FILE:${_program}>
        COMMAND ${PERL} ${PROJECT_SOURCE_DIR}/cmake/man-lists.pl ${_mandir}/${_program}.1
        COMMAND gzip -n -9 -f ${_mandir}/${_program}.1
        DEPENDS ${_program} ${_extra} ${PROJECT_SOURCE_DIR}/cmake/man-lists.pl
        VERBATIM)
      list(APPEND _manpages ${_mandir}/${_program}.1.gz)
    endforeach()
    add_custom_target(quenbo_manpages ALL DEPENDS ${_manpages})
    install(FILES ${_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    message(WARNING "help2man not found: no manual pages (scripts/deps.sh installs it)")
  endif()
endif()

if(TARGET quenbo AND NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/linux/quenbo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(_icons ${PROJECT_BINARY_DIR}/src/app/icons)
  install(FILES ${_icons}/quenbo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(_size 16 32 48 64 128 256)
    install(FILES ${_icons}/${_size}x${_size}/quenbo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
endif()

# Documentation: the user guide, the screenshot it shows, and quenbo-cli's
# configuration file format and JSON output (when the tree has them).
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/quenbo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_docdir})
# OPTIONAL: decided when installing, so a document added later needs no new configure.
install(FILES ${PROJECT_SOURCE_DIR}/docs/config-format.md ${PROJECT_SOURCE_DIR}/docs/cli-json.md
              ${PROJECT_SOURCE_DIR}/docs/quenbo-demo.png
        DESTINATION ${_docdir} OPTIONAL)
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/linux/copyright DESTINATION ${_docdir})
  # Debian wants a compressed changelog in every binary package (native: "changelog.gz").
  set(_changelog ${PROJECT_BINARY_DIR}/changelog)
  string(TIMESTAMP _now "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${_changelog}
    "quenbo (${PROJECT_VERSION}) stable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- Quenbo Project <quenbo@example.invalid>  ${_now}\n")
  add_custom_command(OUTPUT ${_changelog}.gz
    COMMAND gzip -n -9 -c ${_changelog} > ${_changelog}.gz
    DEPENDS ${_changelog})
  add_custom_target(quenbo_changelog ALL DEPENDS ${_changelog}.gz)
  install(FILES ${_changelog}.gz DESTINATION ${_docdir})
endif()

# The Debian package.
set(CPACK_PACKAGE_NAME quenbo)
set(CPACK_PACKAGE_VENDOR "Quenbo Project")
set(CPACK_PACKAGE_CONTACT "Quenbo Project <quenbo@example.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration and service tool for the ZN-KB05 RFID interface board")
# One string: several quoted arguments would make a CMake list, whose ";" separators
# end up at the start of the description's lines.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quenbo connects to the ZN-KB05 interface board (an ESP32 board in front of a\n"
  "KX7 RFID reader/writer) over serial ports or TCP, shows and edits its whole\n"
  "interface configuration and offers the board's service functions. quenbo-cli\n"
  "does the same from scripts, and a simulated board (quenbo-sim) lets the tool\n"
  "be tried without hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries pull in Qt's GUI library, which only recommends its window-system
# plugins; without them the window cannot open, so they are a hard dependency.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The Japanese font the windows are laid out for, and Qt's own catalogues, which put
# the file dialogs and the boxes' standard buttons into the window's Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.invalid/quenbo")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)

# The package test: builds the .deb from this tree and checks its contents list,
# its dependencies and lintian (skipped where dpkg-deb or lintian are missing).
if(QUENBO_BUILD_TESTS AND TARGET quenbo AND NOT WIN32)
  add_test(NAME packaging.deb COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/package-test.sh ${PROJECT_BINARY_DIR})
  # It packs into a folder of its own, so it runs beside the other tests; its cost
  # (seconds, measured) starts it among the first instead of alone at the end.
  set_tests_properties(packaging.deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 COST 30)
endif()
