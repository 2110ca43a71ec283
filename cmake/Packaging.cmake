# A Debian package of the installed files (cpack -G DEB). Library dependencies are computed
# with dpkg-shlibdeps; what Qt loads at run time is named here: the web engine's data files and
# the Wayland platform plugin (X11's comes with Qt's own GUI library).
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VENDOR "Kelo Software")
set(CPACK_PACKAGE_CONTACT "Kelo Software <hello@kelo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keep the computer awake from the tray")
# The summary is the synopsis package managers list; this is the long text below it (CPack
# indents its lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelo keeps the computer from sleeping, and the screen from dimming when asked,\nuntil it is stopped, for a fixed time, until a chosen date and time, or only\nwhile chosen applications run. A command line and a D-Bus interface let\nscripts keep the computer awake while their commands run.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kelo.app")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webengine6-data, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
