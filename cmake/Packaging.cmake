# The Debian package: `cpack -G DEB` in a build folder packs what `cmake --install` installs,
# under /usr, depending on the runtime libraries by their Debian names.
set(CPACK_PACKAGE_NAME lumisca)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "lumisca developers <lumisca@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "picture screen saver, launcher library and Save As helper on the winhost platform layer")
set(CPACK_PACKAGE_DESCRIPTION
    "lumisca shows your own photos full screen as a screen saver (also as a hack of the X screen-saver daemon); zebinfo and ulmsave are the launcher library's command-line host and the print driver's Save As helper.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libfreetype6, libfontconfig1, libpng16-16, libx11-6, xdg-user-dirs, fonts-dejavu-core | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
include(CPack)
