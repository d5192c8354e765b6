# Installation and the Debian package: the four programs, the shipped language files and flags, the desktop
# entry and icon, the documentation and the manual page of the command-line tool.
#   cmake -S . -B build/package -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/package
#   cd build/package && cpack -G DEB          (or: bash scripts/package.sh)
include(GNUInstallDirs)

install(TARGETS kp40318-configurator kp40318 Ethernet_Update gt40318-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# An installed program finds its shipped data in <prefix>/share/kp40318 beside <prefix>/bin; its own data goes
# to the per-user folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/LANGUAGE/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kp40318/LANGUAGE
        FILES_MATCHING PATTERN "*.lng" PATTERN "*.bmp")
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/kp40318-configurator.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/linux/kp40318-configurator.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/UPDATE-PROTOCOL.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kp40318)

# kp40318(1), generated from the tool's own --help by help2man when it is there.
find_program(KP_HELP2MAN help2man)
if(KP_HELP2MAN)
  set(KP_MAN_PAGE ${CMAKE_BINARY_DIR}/kp40318.1)
  add_custom_command(
    OUTPUT ${KP_MAN_PAGE}
    COMMAND ${KP_HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            "--name=command-line tool of the GT40318 converter's configurator" --section=1
            --output=${KP_MAN_PAGE} $<TARGET_FILE:kp40318>
    DEPENDS kp40318
    COMMENT "Writing the manual page kp40318.1"
    VERBATIM)
  add_custom_target(kp_man_page ALL DEPENDS ${KP_MAN_PAGE})
  install(FILES ${KP_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kp40318)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configurator of the GT40318 converter (BACnet Master / KNX)")
set(CPACK_PACKAGE_DESCRIPTION
    "Creates and edits configurations of the GT40318 converter (KP40318, BACnet Master / KNX - Converter), \
compiles them into the converter's bank images and updates the converter over Ethernet. Contains the \
configurator, the command-line tool kp40318, the updater Ethernet_Update and the converter simulator gt40318-sim.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KP40318 configurator developers <kp40318@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the Qt, pugixml and fmt libraries, as dpkg-shlibdeps finds them
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "iputils-ping")
include(CPack)
