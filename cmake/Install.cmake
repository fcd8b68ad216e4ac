# Installing like a desktop program: the program, its manual page (English and Chinese), its
# desktop entry, its icons and its AppStream metainfo. debian/ packages the same.
include(GNUInstallDirs)

install(TARGETS tavimora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    configure_file(res/tavimora.desktop.in ${TAVIMORA_APP_ID}.desktop @ONLY)
    configure_file(res/tavimora.metainfo.xml.in ${TAVIMORA_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${TAVIMORA_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_BINARY_DIR}/${TAVIMORA_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES res/man/tavimora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES res/man/zh_CN/tavimora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
    install(FILES res/icons/tavimora-64.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
            RENAME ${TAVIMORA_APP_ID}.png)
    install(FILES res/icons/tavimora.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${TAVIMORA_APP_ID}.svg)
endif()
