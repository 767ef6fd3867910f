# What a system installation holds beyond the programs and their data (manual pages, the
# package's own documents), and the Debian package CPack builds from it:
#   cmake --workflow --preset deb       (CMakePresets.json: Release build in build/package)
# The package is build/package/zorvik_<version>_<arch>.deb.

# Manual pages, compressed as Debian keeps them (gzip -n: no name or time in the archive, so the
# same page gives the same bytes).
find_program(ZORVIK_GZIP gzip)
set(zorvik_man_pages zorvik.1 zorvik-cli.1)
set(zorvik_compressed_docs "")
if(ZORVIK_GZIP)
    foreach(page ${zorvik_man_pages})
        set(compressed "${CMAKE_BINARY_DIR}/doc/man/${page}.gz")
        add_custom_command(OUTPUT "${compressed}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/doc/man"
            COMMAND "${ZORVIK_GZIP}" -9 -n -c "${CMAKE_SOURCE_DIR}/doc/man/${page}" > "${compressed}"
            DEPENDS "${CMAKE_SOURCE_DIR}/doc/man/${page}" VERBATIM)
        list(APPEND zorvik_compressed_docs "${compressed}")
        install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endforeach()
    set(changelog "${CMAKE_BINARY_DIR}/doc/changelog.gz")
    add_custom_command(OUTPUT "${changelog}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/doc"
        COMMAND "${ZORVIK_GZIP}" -9 -n -c "${CMAKE_SOURCE_DIR}/cmake/debian/changelog" > "${changelog}"
        DEPENDS "${CMAKE_SOURCE_DIR}/cmake/debian/changelog" VERBATIM)
    list(APPEND zorvik_compressed_docs "${changelog}")
    install(FILES "${changelog}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zorvik")
    add_custom_target(zorvik-docs ALL DEPENDS ${zorvik_compressed_docs})
else()
    foreach(page ${zorvik_man_pages})
        install(FILES "${CMAKE_SOURCE_DIR}/doc/man/${page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endforeach()
endif()
install(FILES "${CMAKE_SOURCE_DIR}/cmake/debian/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/zorvik")

# The language modules are compiled code, which belongs under lib/; the program looks for them
# in its data folder, where a link stands for each.
if(TARGET ZorvikEnglish)
    file(RELATIVE_PATH zorvik_module_link_target "/prefix/${CMAKE_INSTALL_DATADIR}/zorvik"
        "/prefix/${CMAKE_INSTALL_LIBDIR}/zorvik/ZorvikEnglish.so")
    install(CODE "
        set(installed \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zorvik/ZorvikEnglish.so\")
        set(link \"\$ENV{DESTDIR}\${installed}\")
        get_filename_component(folder \"\${link}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${folder}\")
        file(REMOVE \"\${link}\")
        file(CREATE_LINK \"${zorvik_module_link_target}\" \"\${link}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${installed}\")
        message(STATUS \"Installing: \${link} -> ${zorvik_module_link_target}\")")
endif()

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zorvik")
set(CPACK_PACKAGE_VENDOR "Nordalune Software System")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(ZORVIK_PACKAGE_MAINTAINER "Nordalune Software System <zorvik@nordalune.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contact and directory manager")
# CPack puts the summary on the first line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zorvik keeps contacts with their telephones, addresses, birth and feast
dates and alarms, dials their numbers, reminds of birthdays, prints
envelopes, postal mailings and contact sheets, sends electronic mailings
through SMTP, synchronises with CardDAV address books and exchanges
contacts as vCard, LDIF and delimited text.
.
The user interface is in French; an English language module is included.
The zorvik-cli program does the same work from scripts, without a window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the binaries do not name them: the French texts of Qt's own dialogs,
# the keyring library behind saved passwords, the TIFF and other picture readers of Qt; the
# Wayland platform and a keyring service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libsecret-1-0, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/cmake/debian/postinst;${CMAKE_SOURCE_DIR}/cmake/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
