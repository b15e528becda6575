# kesmira_include_scope(TARGET ENTRY...)
#
# What TARGET's sources, and every target that links TARGET, may include: the
# headers of each ENTRY (a folder without its subfolders, or one header),
# under the names from the source root that the sources use. Each target gets
# a folder of links to just those headers, so a header of a folder the target
# does not link is not found: the build itself keeps to the layers' arrows.
function(kesmira_include_scope target)
  set(scope ${CMAKE_BINARY_DIR}/include-scopes/${target})
  file(REMOVE_RECURSE ${scope})
  foreach(entry ${ARGN})
    if(entry MATCHES "\\.h$")
      set(headers ${entry})
    else()
      file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${entry}/*.h)
    endif()
    foreach(header ${headers})
      get_filename_component(folder ${scope}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${scope}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${scope})
  else()
    target_include_directories(${target} PUBLIC ${scope})
  endif()
endfunction()
