# SPDX-License-Identifier: MIT
# check_includes.cmake: fails when a file of a part of the layer names a header by a path
# ("user/user.h", "../user/user.h") rather than by its file name alone, which only the part's
# own include directories resolve (win16/CMakeLists.txt). Run as
#   cmake "-DFILES=a.cpp;b.h" -DSTAMP=stamp -P check_includes.cmake
# and touches STAMP when every file passes.
set(bad "")
foreach(file ${FILES})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND bad "${file}: ${line}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "a part of the layer includes a header by its path; name it by file name "
    "alone, and only a header of this part or of a part below it is found:\n  ${text}")
endif()
file(TOUCH ${STAMP})
