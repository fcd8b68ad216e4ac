# Installing like a desktop program: the program, its desktop entry, its icons and its AppStream
# metainfo; `make package` turns the same into a .deb.
include(GNUInstallDirs)

install(TARGETS tavimora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    configure_file(res/tavimora.desktop.in ${TAVIMORA_APP_ID}.desktop @ONLY)
    configure_file(res/tavimora.metainfo.xml.in ${TAVIMORA_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${TAVIMORA_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_BINARY_DIR}/${TAVIMORA_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES res/icons/tavimora-64.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
            RENAME ${TAVIMORA_APP_ID}.png)
    install(FILES res/icons/tavimora.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${TAVIMORA_APP_ID}.svg)
endif()

set(CPACK_PACKAGE_NAME tavimora)
set(CPACK_PACKAGE_VENDOR Zorvane)
set(CPACK_PACKAGE_CONTACT "Zorvane <support@zorvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Zorvane site, its mini-games and searches in one window")
set(CPACK_PACKAGE_HOMEPAGE_URL http://www.zorvane.com)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tavimora)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Built for one Debian release, named in the version and so in the file name:
# tavimora_1.0.0-1~deb12_amd64.deb. Testing and unstable have no number yet: no suffix there.
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release DEBIAN_RELEASE REGEX "^VERSION_ID=")
    string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+).*" "\\1" DEBIAN_RELEASE "${DEBIAN_RELEASE}")
endif()
if(DEBIAN_RELEASE)
    set(CPACK_DEBIAN_PACKAGE_RELEASE "1~deb${DEBIAN_RELEASE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The dependencies are read off the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these at run time rather than linking them: the window system, the engine's processes
# and the Chinese translations of Qt's own dialogs and the engine's menus.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6webenginecore6-bin, qt6-translations-l10n")
# Wanted on a Wayland desktop only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
