# SPDX-License-Identifier: MIT
# Run while installing (install(CODE)): install_desktop_entry(IN BINDIR DATADIR PROGRAM) writes
# the desktop entry of PROGRAM from IN into DATADIR/applications, its @PROGRAM@ the installed
# program's absolute path, BINDIR/PROGRAM, for the prefix of this install (relative
# directories lie under CMAKE_INSTALL_PREFIX; DESTDIR, as packaging sets it, goes in front).
# The entry is written straight to its place, so that installs into several prefixes at once
# never share a file.
#
# The path is one argument of the entry's Exec line: a path of plain characters stands as it
# is; any other is quoted, with the characters special inside quotes (" ` $ \) escaped, and
# then every backslash doubled, as desktop entries read their values. A % is doubled, so
# that it is no field code. A line end cannot be written in an entry at all.
function(install_desktop_entry in bindir datadir name)
  foreach(dir bindir datadir)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
    endif()
  endforeach()
  set(program "${bindir}/${name}")
  if(program MATCHES "[\r\n]")
    message(FATAL_ERROR "A desktop entry cannot start a program whose path has a line end: ${program}")
  endif()
  if(NOT program MATCHES "^[A-Za-z0-9/._+,:@=-]+$")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
    string(REPLACE "\\" "\\\\" program "${program}")
    set(program "\"${program}\"")
  endif()
  string(REPLACE "%" "%%" PROGRAM "${program}")
  set(out "$ENV{DESTDIR}${datadir}/applications/qor-${name}.desktop")
  message(STATUS "Installing: ${out}")
  configure_file("${in}" "${out}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${out}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
