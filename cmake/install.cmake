# `cmake --install`: the two programs with what a desktop expects beside
# them. Two components: kesmira (the panel) and quendra-sim (the stand-in
# runtime), which debian/rules installs into one package each.
if(NOT TARGET kesmira OR NOT TARGET quendra-sim)
  return()  # the fuzz build has neither
endif()

set(KESMIRA_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(KESMIRA_GENERATED ${CMAKE_BINARY_DIR}/packaging)

# The stand-in's usage text, one file for its --help, its manual page and
# the Windows README.txt.
set(KESMIRA_SIM_USAGE_FILE ${CMAKE_SOURCE_DIR}/quendra_sim/usage.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESMIRA_SIM_USAGE_FILE})
file(READ ${KESMIRA_SIM_USAGE_FILE} KESMIRA_SIM_USAGE)

if(WIN32)
  # The four numbers of the fixed version info; a part the project's
  # version leaves out is 0.
  set(KESMIRA_VERSION_NUMBERS)
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    set(number ${PROJECT_VERSION_${part}})
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND KESMIRA_VERSION_NUMBERS ${number})
  endforeach()
  list(JOIN KESMIRA_VERSION_NUMBERS "," KESMIRA_VERSION_NUMBERS)
  set(KESMIRA_ICON ${KESMIRA_PACKAGING}/windows/kesmira.ico)
  foreach(program IN ITEMS kesmira quendra-sim)
    set(KESMIRA_RC_PROGRAM ${program})
    if(program STREQUAL "kesmira")
      set(KESMIRA_RC_DESCRIPTION "Kesmira, the panel of four Quendra variables")
    else()
      set(KESMIRA_RC_DESCRIPTION "quendra-sim, a stand-in Quendra runtime")
    endif()
    configure_file(${KESMIRA_PACKAGING}/windows/version.rc.in ${KESMIRA_GENERATED}/${program}_version.rc @ONLY)
    target_sources(${program} PRIVATE ${KESMIRA_GENERATED}/${program}_version.rc)
    # The resource compiler does not report the icon as a dependency.
    set_property(SOURCE ${KESMIRA_GENERATED}/${program}_version.rc TARGET_DIRECTORY ${program}
                 APPEND PROPERTY OBJECT_DEPENDS ${KESMIRA_ICON})
  endforeach()
  # README.txt ends with the stand-in's usage text, from the same file as
  # its --help, so that the two cannot drift apart.
  string(REGEX REPLACE "\n$" "" KESMIRA_SIM_USAGE "${KESMIRA_SIM_USAGE}")
  # Notepad's line ends: configure_file turns only the template's lines.
  string(REPLACE "\n" "\r\n" KESMIRA_SIM_USAGE "${KESMIRA_SIM_USAGE}")
  # The zip's layout: both programs and README.txt side by side.
  configure_file(${KESMIRA_PACKAGING}/windows/README.txt.in ${KESMIRA_GENERATED}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS kesmira RUNTIME DESTINATION . COMPONENT kesmira)
  install(TARGETS quendra-sim RUNTIME DESTINATION . COMPONENT quendra-sim)
  install(FILES ${KESMIRA_GENERATED}/README.txt DESTINATION . COMPONENT kesmira)
  return()
endif()

include(GNUInstallDirs)
set(KESMIRA_APP_ID org.kesmira.Kesmira)

install(TARGETS kesmira RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kesmira)
install(TARGETS quendra-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT quendra-sim)

install(FILES ${KESMIRA_PACKAGING}/linux/${KESMIRA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT kesmira)
configure_file(${KESMIRA_PACKAGING}/linux/${KESMIRA_APP_ID}.metainfo.xml.in
               ${KESMIRA_GENERATED}/${KESMIRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KESMIRA_GENERATED}/${KESMIRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT kesmira)
install(FILES ${KESMIRA_PACKAGING}/kesmira.svg RENAME ${KESMIRA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT kesmira)
# The same icon as PNG files beside it (rendered at build time, app/qt), so
# that a theme's lookup finds a size it can read without the SVG engine.
foreach(side IN LISTS KESMIRA_ICON_PNG_SIDES)
  install(FILES ${KESMIRA_ICON_PNG_DIR}/${side}.png RENAME ${KESMIRA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${side}x${side}/apps COMPONENT kesmira)
endforeach()
# The journal's catalog of the panel's records, where journalctl finds it
# (the journal updates its catalog when a package adds one here).
install(FILES ${KESMIRA_PACKAGING}/linux/kesmira.catalog DESTINATION lib/systemd/catalog COMPONENT kesmira)

# The usage text as the manual page shows it, in no-fill mode: a backslash
# and a minus sign are escaped for roff.
string(REGEX REPLACE "\n$" "" KESMIRA_SIM_USAGE_ROFF "${KESMIRA_SIM_USAGE}")
string(REPLACE "\\" "\\e" KESMIRA_SIM_USAGE_ROFF "${KESMIRA_SIM_USAGE_ROFF}")
string(REPLACE "-" "\\-" KESMIRA_SIM_USAGE_ROFF "${KESMIRA_SIM_USAGE_ROFF}")

# The manual pages go as they are: man reads them so, and a package's
# build compresses them its own way (dh_compress).
foreach(program IN ITEMS kesmira quendra-sim)
  set(page ${KESMIRA_GENERATED}/${program}.1)
  configure_file(${KESMIRA_PACKAGING}/linux/${program}.1.in ${page} @ONLY)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
endforeach()
