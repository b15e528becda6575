# The hardening a distribution builds its own programs with, on by default:
# a stack protector, fortified libc calls, format checks, PIE, full RELRO
# and control-flow protection on Linux; a stack protector and the address
# space flags of the PE header on Windows. A packager's own CPPFLAGS,
# CXXFLAGS and LDFLAGS are honoured, and where they already decide a
# feature (-fno-stack-protector, _FORTIFY_SOURCE=3, -z lazy ...), theirs
# is kept and the default below left out.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# CMake reads CXXFLAGS and LDFLAGS from the environment on the first
# configure; CPPFLAGS, where _FORTIFY_SOURCE usually comes from, it ignores.
set(KESMIRA_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for every compile (taken from CPPFLAGS on the first configure)")
separate_arguments(kesmira_cppflags UNIX_COMMAND "${KESMIRA_CPPFLAGS}")
add_compile_options(${kesmira_cppflags})

set(KESMIRA_PACKAGER_FLAGS "${KESMIRA_CPPFLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
string(TOUPPER "${CMAKE_BUILD_TYPE}" kesmira_build_type)
if(kesmira_build_type)
  string(APPEND KESMIRA_PACKAGER_FLAGS
         " ${CMAKE_CXX_FLAGS_${kesmira_build_type}} ${CMAKE_EXE_LINKER_FLAGS_${kesmira_build_type}}")
endif()

# kesmira_harden_compile(DECIDED FLAG...) compiles everything with FLAGs,
# unless the packager's flags match the regular expression DECIDED or the
# compiler lacks one of them. Like CXXFLAGS they reach the link as well,
# where the driver adds what they need (mingw-w64 takes the stack
# protector from libssp).
function(kesmira_harden_compile decided)
  if(KESMIRA_PACKAGER_FLAGS MATCHES "${decided}")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "KESMIRA_CXX_HAS${ARGN}" known)
  check_cxx_compiler_flag("${ARGN}" ${known})
  if(${known})
    add_compile_options(${ARGN})
    add_link_options(${ARGN})
  endif()
endfunction()

# kesmira_harden_link(DECIDED FLAG...): the same for the link of every program.
function(kesmira_harden_link decided)
  if(KESMIRA_PACKAGER_FLAGS MATCHES "${decided}")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "KESMIRA_LINK_HAS${ARGN}" known)
  check_linker_flag(CXX "${ARGN}" ${known})
  if(${known})
    add_link_options(${ARGN})
  endif()
endfunction()

# The sanitizer and fuzz builds bring their own run-time checks.
if(KESMIRA_SANITIZE OR KESMIRA_FUZZ)
  return()
endif()

# On Windows the compile check links too, so the stack protector is only
# taken where mingw-w64 has its libssp to link against.
kesmira_harden_compile("-f(no-)?stack-protector" -fstack-protector-strong)
kesmira_harden_compile("-Werror=format-security|-Wno-format" -Wformat -Werror=format-security)

if(WIN32)
  # Relocatable at a random, high address, and never executing data; the
  # linker does all three by default today, asked here so it stays so.
  kesmira_harden_link("--(disable-)?dynamicbase" LINKER:--dynamicbase)
  kesmira_harden_link("--(disable-)?nxcompat" LINKER:--nxcompat)
  kesmira_harden_link("--(disable-)?high-entropy-va" LINKER:--high-entropy-va)
  return()
endif()

# The optimiser is what lets the fortified calls see the size of a buffer;
# without it glibc warns and checks nothing.
if(NOT KESMIRA_PACKAGER_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
kesmira_harden_compile("-f(no-)?cf-protection" -fcf-protection)
kesmira_harden_link("-z,?[ ]*(norelro)" LINKER:-z,relro)
kesmira_harden_link("-z,?[ ]*(now|lazy)" LINKER:-z,now)

# PIE: position-independent code, linked as a position-independent program.
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE kesmira_pie_output LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(WARNING "The programs are not linked as PIE: ${kesmira_pie_output}")
endif()
