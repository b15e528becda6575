# What a build hands to its users: Release programs without symbols, what
# `cmake --install` puts under the prefix (cmake/install.cmake) and the
# packages CPack makes from that (cmake/packaging.cmake).

# Release carries no debug info to split off, so stripping at link time
# leaves nothing behind that a debugger could still use.
add_link_options($<$<CONFIG:Release>:-s>)

# Every Windows program carries a version resource, so the resource
# compiler serves the whole tree.
if(WIN32)
  enable_language(RC)
endif()

# The install rules name the programs, which exist only once every folder
# has been read.
cmake_language(DEFER CALL include ${CMAKE_SOURCE_DIR}/cmake/install.cmake)
cmake_language(DEFER CALL include ${CMAKE_SOURCE_DIR}/cmake/packaging.cmake)
