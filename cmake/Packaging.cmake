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

# The framework opens WebKit and GTK at run time under unversioned library names, which only
# their -dev packages provide. The client carries its own such names, pointing at the runtime
# libraries, in a folder that its run path names; so an installed client shows pages on a
# machine with the runtime packages alone.
set(web_library_dir "${CMAKE_INSTALL_LIBDIR}/quorel-client")
set_target_properties(quorel-client PROPERTIES INSTALL_RPATH "$ORIGIN/../${web_library_dir}")

if(CMAKE_LIBRARY_ARCHITECTURE)
    set(system_library_dir "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}")
else()
    set(system_library_dir "/usr/lib")
endif()

set(links "${CMAKE_BINARY_DIR}/web-libraries")
file(MAKE_DIRECTORY "${links}")
foreach(library libwebkit2gtk-4.1 libjavascriptcoregtk-4.1 libsoup-3.0 libgtk-3 libglib-2.0)
    file(CREATE_LINK "${system_library_dir}/${library}.so.0" "${links}/${library}.so" SYMBOLIC)
endforeach()

install(TARGETS quorel-client RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${links}/" DESTINATION "${web_library_dir}")
install(FILES packaging/linux/quorel-client.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES packaging/linux/quorel-client.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES LICENSE packaging/linux/copyright DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quorel-client")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorel-client)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quorel Client developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds Quorel Director sessions and opens their web interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorel Client listens on the local network for the announcements of Quorel Director\n"
    "show-control sessions, lists them, and opens the chosen session's web interface in an\n"
    "embedded web view.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorel Client developers <quorel-client@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so not found by dpkg-shlibdeps: GTK, WebKitGTK and its libraries, and the
# X libraries that the framework loads itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgtk-3-0, libwebkit2gtk-4.1-0, libjavascriptcoregtk-4.1-0, libsoup-3.0-0, libglib2.0-0, libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1, libxss1, fontconfig")
include(CPack)
