# Installing the client, and its Debian package (CPack) or macOS application bundle.

include(GNUInstallDirs)

if(APPLE)
    set_target_properties(quorel-client PROPERTIES
        MACOSX_BUNDLE TRUE
        OUTPUT_NAME "Quorel Client"
        MACOSX_BUNDLE_INFO_PLIST "${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in")
    install(TARGETS quorel-client BUNDLE DESTINATION .)
    return()
endif()

# The manual page and the changelog, which name the project's version, go into the package
# compressed, as Debian's policy has them.
set(compressed "${CMAKE_BINARY_DIR}/packaging")
find_program(QUOREL_GZIP gzip REQUIRED)
foreach(document quorel-client.1 changelog)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/${document}.in" "${compressed}/${document}" @ONLY)
    add_custom_command(OUTPUT "${compressed}/${document}.gz"
        COMMAND "${QUOREL_GZIP}" -9 -n -c "${compressed}/${document}" > "${compressed}/${document}.gz"
        DEPENDS "${compressed}/${document}"
        VERBATIM)
endforeach()
add_custom_target(packaging_documents ALL DEPENDS "${compressed}/quorel-client.1.gz" "${compressed}/changelog.gz")

# The icon in the sizes of the hicolor theme beside the drawing, for the menus, docks and task
# switchers that show no SVG; rendered from the drawing at build time.
find_program(QUOREL_RSVG_CONVERT rsvg-convert REQUIRED)
set(icon "${PROJECT_SOURCE_DIR}/packaging/linux/quorel-client.svg")
set(rendered_icons)
foreach(size 16 22 24 32 48 64 128 256)
    set(rendered "${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/quorel-client.png")
    add_custom_command(OUTPUT "${rendered}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}"
        COMMAND "${QUOREL_RSVG_CONVERT}" --width ${size} --height ${size} --output "${rendered}" "${icon}"
        DEPENDS "${icon}"
        VERBATIM)
    list(APPEND rendered_icons "${rendered}")
    install(FILES "${rendered}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(packaging_icons ALL DEPENDS ${rendered_icons})

install(TARGETS quorel-client RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The web child is a private program of the client's, where Debian keeps those.
install(TARGETS quorel-client-web RUNTIME DESTINATION "lib/quorel-client")
install(FILES packaging/linux/quorel-client.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# Show mode's ways to start by itself: a user unit that starts it again after a fault (not
# enabled by the package: the operator chooses the screens), and an autostart entry to copy into
# ~/.config/autostart.
install(FILES packaging/linux/quorel-client-show.service DESTINATION "lib/systemd/user")
install(FILES packaging/linux/quorel-client-show.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quorel-client/examples")
install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES packaging/linux/lintian-overrides DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME quorel-client)
install(FILES "${compressed}/quorel-client.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES LICENSE packaging/linux/copyright "${compressed}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quorel-client")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorel-client)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quorel Client developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds Quorel Director sessions and opens their web interface")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quorel Client listens on the local network for the announcements of Quorel\n"
    "Director show-control sessions, lists them, and opens the chosen session's\n"
    "web interface in an embedded web view.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_QUOREL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PackageStrip.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorel Client developers <quorel-client@example.org>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the client opens at run time, which dpkg-shlibdeps cannot see: the X libraries that the
# framework loads itself, and xdg-open (pages of other servers and the download folder go to the
# desktop's programs). What the client and its web child link (GTK, WebKitGTK, and RandR and
# XFixes for show mode's monitors and pointer), dpkg-shlibdeps adds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libxext6, libxinerama1, libxcursor1, libxrender1, libxss1, fontconfig, xdg-utils")
include(CPack)
