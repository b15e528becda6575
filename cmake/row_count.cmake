# How many rows the binding table has (exchange/variable_binding.h), as a
# number and as the word the help text, the manual page, the AppStream
# data and the zip's README say it in. The word's table is here alone: the
# help text takes the word from KESMIRA_ROW_COUNT_WORD, and checks at compile
# time that KESMIRA_ROW_COUNT is the table's size, so that a table this
# file cannot read fails the build instead of saying a wrong count.
set(KESMIRA_BINDINGS_HEADER ${CMAKE_SOURCE_DIR}/exchange/variable_binding.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESMIRA_BINDINGS_HEADER})
file(STRINGS ${KESMIRA_BINDINGS_HEADER} declaration REGEX "std::array<VariableBinding, [0-9]+> kBindings")
if(NOT declaration MATCHES "std::array<VariableBinding, ([0-9]+)> kBindings")
  message(FATAL_ERROR "${KESMIRA_BINDINGS_HEADER} declares kBindings with no size this file can read")
endif()
set(KESMIRA_ROW_COUNT ${CMAKE_MATCH_1})
set(words no one two three four five six seven eight nine ten eleven twelve)
list(LENGTH words known)
if(KESMIRA_ROW_COUNT LESS known)
  list(GET words ${KESMIRA_ROW_COUNT} KESMIRA_ROW_COUNT_WORD)
else()
  set(KESMIRA_ROW_COUNT_WORD ${KESMIRA_ROW_COUNT})
endif()
