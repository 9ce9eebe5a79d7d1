# Packages, made by CPack after a build (scripts/package.sh makes both):
#  - Debian (cpack -G DEB): bms-folder-renamer_<version>_<arch>.deb with both programs, their
#    manual pages, the desktop entry, the icon, the AppStream metadata, the copyright and the
#    changelog; its Depends come from dpkg-shlibdeps.
#  - Windows (cpack -G ZIP in a mingw-w64 build): bms-folder-renamer_<version>_windows-x64.zip
#    with the statically linked window and command line and a short README.txt.
# The programs' own install rules live with them (cli/, window/, win32_window/); the rest is here.
include(GNUInstallDirs)

set(BFR_PACKAGE_MAINTAINER
    "BMS Folder Renamer maintainers <maintainers@users.noreply.c-seed-d5ca68c5.example>"
    CACHE STRING "Maintainer named in the packages")
set(bfr_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(bfr_generated ${PROJECT_BINARY_DIR}/packaging)

set(CPACK_PACKAGE_NAME bms-folder-renamer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "BMS Folder Renamer developers")
set(CPACK_PACKAGE_CONTACT "${BFR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename BMS chart folders after the charts' headers")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
    configure_file(${bfr_packaging}/windows/README.txt.in ${bfr_generated}/README.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${bfr_generated}/README.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "bms-folder-renamer_${PROJECT_VERSION}_windows-x64")
else()
    set(bfr_doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

    # Manual pages and the changelog go in compressed, without time stamps (gzip -n), so the same
    # sources give the same package.
    find_program(BFR_GZIP gzip REQUIRED)
    set(bfr_compressed)
    foreach(page bms-folder-renamer-cli bms-folder-renamer)
        configure_file(${bfr_packaging}/man/${page}.1.in ${bfr_generated}/${page}.1 @ONLY)
        list(APPEND bfr_compressed ${bfr_generated}/${page}.1)
    endforeach()
    configure_file(${bfr_packaging}/debian/changelog ${bfr_generated}/changelog COPYONLY)
    list(APPEND bfr_compressed ${bfr_generated}/changelog)
    foreach(file ${bfr_compressed})
        add_custom_command(OUTPUT ${file}.gz
                           COMMAND ${BFR_GZIP} -9nkf ${file}
                           DEPENDS ${file}
                           VERBATIM)
    endforeach()
    list(TRANSFORM bfr_compressed APPEND .gz)
    add_custom_target(bfr_package_files ALL DEPENDS ${bfr_compressed})

    install(FILES ${bfr_generated}/bms-folder-renamer-cli.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    if(BFR_BUILD_WINDOW)
        install(FILES ${bfr_generated}/bms-folder-renamer.1.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        set(bfr_metainfo io.github.bmsfolderrenamer.BmsFolderRenamer.metainfo.xml)
        configure_file(${bfr_packaging}/${bfr_metainfo} ${bfr_generated}/${bfr_metainfo} @ONLY)
        install(FILES ${bfr_generated}/${bfr_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    endif()
    install(FILES ${bfr_packaging}/debian/copyright ${bfr_generated}/changelog.gz
            DESTINATION ${bfr_doc})

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BFR_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
    set(CPACK_PACKAGE_DESCRIPTION_FILE ${bfr_packaging}/debian/description)
endif()

include(CPack)
