# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# The DEB generator gives the three members of a .deb (debian-binary,
# control.tar.gz, data.tar.gz) the modes of the files it wrote them from,
# which follow the umask. Here each member gets rw-r--r--, as dpkg-deb
# writes them, so that the package's bytes are the same under any umask.
#
# A member's header is 60 bytes of text: name (16), time (12), owner (6),
# group (6), mode (8), size (10), "`\n"; its data follows, padded to an
# even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${package} length)
  set(at 8)
  while(at LESS length)
    file(READ ${package} header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 magic)
    if(NOT magic STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
    endif()
    string(SUBSTRING "${header}" 40 8 mode)
    if(NOT mode STREQUAL "100644  ")
      math(EXPR mode_at "${at} + 40")
      execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none"
                              sh ${package} ${mode_at}
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "${package}: cannot set the mode of the member at byte ${at}")
      endif()
    endif()
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
