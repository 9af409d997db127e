# cmake/check-sha256.cmake on files made here: the build goes on only when
# every file the list names is there with its pinned sum, and otherwise
# stops, saying which file and what to do.
#
#   cmake -DCHECK=cmake/check-sha256.cmake -DWORK=folder -P check_sha256_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/lib)
set(library "a library")
set(model "a model")
string(SHA256 library_sum "${library}")
string(SHA256 model_sum "${model}")
# As sha256sum writes them, in text and in binary mode.
set(pins "${library_sum}  lib/libocr.a\n${model_sum} *model\n")

set(failures 0)
# check(NAME LIST CHANGED EXPECTED): the files as made above, CHANGED (if
# not empty) with a byte added, checked against LIST. EXPECTED is "passes",
# or a text the failure's message holds.
function(check name list changed expected)
  file(WRITE ${WORK}/lib/libocr.a "${library}")
  file(WRITE ${WORK}/model "${model}")
  if(changed)
    file(APPEND ${WORK}/${changed} "x")
  endif()
  file(WRITE ${WORK}/list "${list}")
  file(REMOVE ${WORK}/stamp)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DLIST=${WORK}/list -DDIR=${WORK} -DSTAMP=${WORK}/stamp -DHINT=what-to-do -P ${CHECK}
    RESULT_VARIABLE status ERROR_VARIABLE message OUTPUT_QUIET)
  if(expected STREQUAL "passes")
    set(ok FALSE)
    if(status EQUAL 0 AND EXISTS ${WORK}/stamp)
      set(ok TRUE)
    endif()
  else()
    string(FIND "${message}" "${expected}" at)
    string(FIND "${message}" "what-to-do" hint)
    set(ok FALSE)
    if(NOT status EQUAL 0 AND NOT EXISTS ${WORK}/stamp AND at GREATER -1 AND hint GREATER -1)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    message(SEND_ERROR "${name}: expected ${expected}, got status ${status}:\n${message}")
  endif()
endfunction()

check("every file with its sum" "${pins}" "" passes)
check("a library changed" "${pins}" lib/libocr.a "lib/libocr.a: SHA-256")
check("the model changed" "${pins}" model "/model: SHA-256")
check("a file missing" "${pins}${model_sum}  lib/libgone.a\n" "" "lib/libgone.a is missing")
check("a list naming nothing" "" "" "names no file")
check("a line that is no sum" "${pins}lib/libocr.a\n" "" "not a \"SHA-256  file\" line")
