# A Debian package of the installed files (cpack -G DEB). Library dependencies are computed
# with dpkg-shlibdeps; the web engine's data files are loaded at run time, so their package is
# named here.
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VENDOR "Kelo Software")
set(CPACK_PACKAGE_CONTACT "Kelo Software <hello@kelo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep the computer awake from the tray")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelo keeps the computer awake: start and stop from the tray, for a fixed time, until a\n chosen date and time, or while chosen applications run.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kelo.app")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6webengine6-data")
set(CPACK_STRIP_FILES ON)
include(CPack)
