# Checks files against their pinned SHA-256 sums before the build uses them,
# and fails the build, naming each file that differs, when any does.
#
#   cmake -DLIST=sums -DDIR=folder -DSTAMP=file [-DHINT=text] -P check-sha256.cmake
#
# LIST holds lines as sha256sum writes them: the hash, two spaces (or a space
# and "*") and the file's name relative to DIR. When every file is there with
# its sum, STAMP is touched; otherwise the message says which files differ or
# are missing, both sums, and HINT: what to do about it.
foreach(arg LIST DIR STAMP)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "check-sha256.cmake: ${arg} is not set")
  endif()
endforeach()

if(NOT EXISTS "${LIST}")
  message(FATAL_ERROR "${LIST} is missing: nothing to check ${DIR} against.\n${HINT}")
endif()
file(STRINGS "${LIST}" lines)
set(problems "")
set(checked 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9a-f]+) [ *](.+)$")
    string(APPEND problems "\n  ${LIST}: not a \"SHA-256  file\" line: ${line}")
    continue()
  endif()
  set(expected "${CMAKE_MATCH_1}")
  set(file "${DIR}/${CMAKE_MATCH_2}")
  math(EXPR checked "${checked} + 1")
  if(NOT EXISTS "${file}")
    string(APPEND problems "\n  ${file} is missing")
    continue()
  endif()
  file(SHA256 "${file}" actual)
  if(NOT actual STREQUAL expected)
    string(APPEND problems "\n  ${file}: SHA-256 ${actual}, pinned ${expected}")
  endif()
endforeach()
if(checked EQUAL 0)
  string(APPEND problems "\n  ${LIST} names no file")
endif()
if(problems)
  message(FATAL_ERROR "Files that differ from what ${LIST} pins:${problems}\n${HINT}")
endif()
file(TOUCH "${STAMP}")
