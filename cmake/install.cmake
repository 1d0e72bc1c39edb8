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

if(TARGET quenbo AND NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/linux/quenbo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(_icons ${PROJECT_BINARY_DIR}/src/app/icons)
  install(FILES ${_icons}/quenbo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(_size 16 32 48 64 128 256)
    install(FILES ${_icons}/${_size}x${_size}/quenbo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
  endforeach()
endif()

# Documentation: the user guide, the screenshot it shows and the configuration file
# format of quenbo-cli (when the tree has it).
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/quenbo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_docdir})
# OPTIONAL: decided when installing, so a document added later needs no new configure.
install(FILES ${PROJECT_SOURCE_DIR}/docs/config-format.md ${PROJECT_SOURCE_DIR}/docs/quenbo-demo.png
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
set(CPACK_PACKAGE_DESCRIPTION
  "Quenbo connects to the ZN-KB05 interface board (an ESP32 board in front of a\n"
  "KX7 RFID reader/writer) over serial ports or TCP, shows and edits its whole\n"
  "interface configuration and offers the board's service functions. A simulated\n"
  "board (quenbo-sim) lets the tool be tried without hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries pull in Qt's GUI library, which only recommends its window-system
# plugins; without them the window cannot open, so they are a hard dependency.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-ipafont-gothic)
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
