# The Windows packages, made from the Windows install rules
# (cmake/install.cmake): the zip by CPack, and the Windows Installer package
# by wixl (the target kesmira_msi). The Debian packages are made by
# debhelper from debian/, not here.
if(NOT WIN32 OR NOT TARGET kesmira OR NOT TARGET quendra-sim)
  return()
endif()

set(CPACK_PACKAGE_NAME kesmira)
set(CPACK_PACKAGE_VENDOR "The Kesmira developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Whatever tree the package is made from, its programs carry no symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL kesmira quendra-sim)
# Every file in the zip carries the source's time (cmake/distribution.cmake),
# given to cpack by package_time.cmake when cpack runs.
set(CPACK_KESMIRA_SOURCE_DATE_EPOCH ${KESMIRA_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_time.cmake)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME kesmira-${PROJECT_VERSION}-windows-x64)
# One folder inside the zip, so that unpacking it spills nothing.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

# The panel alone, with its README, a Start-menu shortcut and an uninstall
# entry; the stand-in stays in the zip, for testing.
find_program(KESMIRA_WIXL wixl)
find_program(KESMIRA_MSIBUILD msibuild)
find_program(KESMIRA_PYTHON python3)
if(NOT KESMIRA_WIXL OR NOT KESMIRA_MSIBUILD OR NOT KESMIRA_PYTHON)
  message(STATUS "No wixl, msibuild or python3: no Windows Installer package (Debian's wixl and msitools)")
  return()
endif()
set(KESMIRA_MSI ${CMAKE_BINARY_DIR}/kesmira-${PROJECT_VERSION}-x64.msi)
set(msi_recipe ${KESMIRA_PACKAGING}/windows/msi.sh)
add_custom_command(OUTPUT ${KESMIRA_MSI}
                   COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${KESMIRA_SOURCE_DATE_EPOCH}
                           bash ${msi_recipe} ${KESMIRA_MSI} ${PROJECT_VERSION} $<TARGET_FILE:kesmira>
                           ${KESMIRA_GENERATED}/README.txt ${KESMIRA_ICON} ${CMAKE_STRIP}
                   DEPENDS kesmira ${msi_recipe} ${KESMIRA_PACKAGING}/windows/kesmira.wxs
                           ${KESMIRA_PACKAGING}/windows/msi_summary_time.py ${KESMIRA_GENERATED}/README.txt
                           ${KESMIRA_ICON}
                   VERBATIM)
add_custom_target(kesmira_msi DEPENDS ${KESMIRA_MSI})
