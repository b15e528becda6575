# What a build hands to its users: Release programs without symbols, what
# `cmake --install` puts under the prefix (cmake/install.cmake) and the
# Windows packages made from that (cmake/packaging.cmake).

# Release carries no debug info to split off, so stripping at link time
# leaves nothing behind that a debugger could still use.
add_link_options($<$<CONFIG:Release>:-s>)

# The same commit gives the same bytes from any folder: what ships names
# the sources relative to the tree (in __FILE__ and in any debug info), and
# a Windows program carries no link time. Its header's time stamp stays 0,
# and its checksum follows the bytes alone, until the strip of the zip or
# the MSI writes SOURCE_DATE_EPOCH there (cmake/package_time.cmake,
# packaging/windows/msi.sh).
add_compile_options($<$<CONFIG:Release,MinSizeRel>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>)
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)

# The one time that everything shipped carries (the manual pages' date, the
# packages' file times): SOURCE_DATE_EPOCH where the builder gives it (as
# dpkg-buildpackage does, from debian/changelog), and
# else the time of the last commit, so that a checkout builds the same bytes
# whenever it is built. A tarball of `git archive` has no history, but
# carries its commit's time in commit_time.txt (.gitattributes: export-subst;
# in a checkout the file holds the unexpanded placeholder).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/commit_time.txt KESMIRA_ARCHIVED_TIME LIMIT_COUNT 1)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KESMIRA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(KESMIRA_ARCHIVED_TIME MATCHES "^[0-9]+$")
  set(KESMIRA_SOURCE_DATE_EPOCH "${KESMIRA_ARCHIVED_TIME}")
else()
  find_package(Git QUIET)
  set(KESMIRA_SOURCE_DATE_EPOCH "")
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE KESMIRA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(KESMIRA_SOURCE_DATE_EPOCH STREQUAL "")
    string(TIMESTAMP KESMIRA_SOURCE_DATE_EPOCH "%s" UTC)
    message(WARNING "No git history to date the build by, and no SOURCE_DATE_EPOCH: "
                    "the packages carry the time of this configure and differ from build to build")
  endif()
endif()
if(NOT KESMIRA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${KESMIRA_SOURCE_DATE_EPOCH}', not a count of seconds")
endif()
# string(TIMESTAMP) takes its time from the environment only.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP KESMIRA_SOURCE_DATE "%Y-%m-%d" UTC)
else()
  set(ENV{SOURCE_DATE_EPOCH} ${KESMIRA_SOURCE_DATE_EPOCH})
  string(TIMESTAMP KESMIRA_SOURCE_DATE "%Y-%m-%d" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

# Every Windows program carries a version resource, so the resource
# compiler serves the whole tree.
if(WIN32)
  enable_language(RC)
endif()

# The install rules name the programs, which exist only once every folder
# has been read.
cmake_language(DEFER CALL include ${CMAKE_SOURCE_DIR}/cmake/install.cmake)
cmake_language(DEFER CALL include ${CMAKE_SOURCE_DIR}/cmake/packaging.cmake)
