# The product's facts that the shipped texts state (the manual page, the
# AppStream data, the zip's README): how many rows the binding table has,
# as a number and in words, and the bound on a call in whole seconds. They
# are read from the product's headers; the help text's source checks both
# at compile time (app/command_line.cpp), so that a header this file cannot
# read fails the build instead of shipping a wrong text. The table of count
# words is here alone: the help text takes its word from the build too.

# kesmira_read_declaration(HEADER REGEX VARIABLE): the first group of REGEX
# in HEADER, which reconfigures when HEADER changes.
function(kesmira_read_declaration header regex variable)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} declaration REGEX "${regex}")
  if(NOT declaration MATCHES "${regex}")
    message(FATAL_ERROR "${header} holds nothing this build can read as ${regex}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

kesmira_read_declaration(${CMAKE_SOURCE_DIR}/exchange/variable_binding.h
                         "std::array<VariableBinding, ([0-9]+)> kBindings" KESMIRA_ROW_COUNT)
set(kesmira_count_words no one two three four five six seven eight nine ten eleven twelve)
list(LENGTH kesmira_count_words kesmira_known_words)
if(KESMIRA_ROW_COUNT LESS kesmira_known_words)
  list(GET kesmira_count_words ${KESMIRA_ROW_COUNT} KESMIRA_ROW_COUNT_WORD)
else()
  set(KESMIRA_ROW_COUNT_WORD ${KESMIRA_ROW_COUNT})
endif()

kesmira_read_declaration(${CMAKE_SOURCE_DIR}/automation/call_bound.h "milliseconds kCallBound\\{([0-9]+)\\}"
                         kesmira_call_bound_ms)
math(EXPR KESMIRA_CALL_BOUND_SECONDS "${kesmira_call_bound_ms} / 1000")
