# The packages, made by CPack from the install rules (cmake/install.cmake):
# on Linux one Debian package per component, for Windows one zip.
if(NOT TARGET kesmira OR NOT TARGET quendra-sim)
  return()
endif()

set(CPACK_PACKAGE_NAME kesmira)
set(CPACK_PACKAGE_VENDOR "The Kesmira developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Whatever tree the package is made from, its programs carry no symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL kesmira quendra-sim)
# Every file in a package carries the source's time (cmake/distribution.cmake),
# given to cpack by package_time.cmake when cpack runs.
set(CPACK_KESMIRA_SOURCE_DATE_EPOCH ${KESMIRA_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_time.cmake)
# And the modes of a .deb's members no longer follow the umask.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/deb_member_modes.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kesmira-${PROJECT_VERSION}-windows-x64)
  # One folder inside the zip, so that unpacking it spills nothing.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "The Kesmira developers <maintainers@kesmira.example>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kesmira.example/)

# Each package's Description is its component's own: the synopsis, then the
# long text. CPACK_PACKAGE_DESCRIPTION_SUMMARY stays unset, as the DEB
# generator would put it in front of both.
set(CPACK_DEBIAN_KESMIRA_PACKAGE_NAME kesmira)
set(CPACK_DEBIAN_KESMIRA_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_KESMIRA_PACKAGE_SUGGESTS quendra-sim)
# Loaded at run time, so no library dependency names them: the platform of a
# Wayland session without X, and the SVG icon engine that draws the window
# icon. Without either the panel still runs, on X11 or without its icon.
set(CPACK_DEBIAN_KESMIRA_PACKAGE_RECOMMENDS "qt6-wayland, libqt6svg6")
set(CPACK_COMPONENT_KESMIRA_DESCRIPTION
    "panel of four variables of a running Quendra runtime
Kesmira sits beside a running Quendra supervisory runtime in the same
user session. It finds the runtime on the session bus, shows four of its
variables in one window, and writes the four values back as 16-bit
integers when the operator presses Set Values.
.
Without a real runtime, try it against the stand-in in quendra-sim.")

set(CPACK_DEBIAN_QUENDRA-SIM_PACKAGE_NAME quendra-sim)
set(CPACK_DEBIAN_QUENDRA-SIM_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_QUENDRA-SIM_DESCRIPTION
    "stand-in Quendra runtime on the session bus
quendra-sim serves a set of variables on the user's session bus the way a
running Quendra runtime does, so that Kesmira and its tests can be run
without a real runtime. It prints one line for each call it answers and
each value it changes.")

include(CPack)
