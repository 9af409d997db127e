# The local OCR engine of the Windows builds: Tesseract and Leptonica as static
# libraries (yz::tesseract, yz::leptonica), built by tools/build-ocr-engine.sh
# into a cache outside the build tree, and the simplified-Chinese model that
# the exe carries (YZ_OCR_MODEL_DIR holds chi_sim.traineddata).
#
# YZ_OCR_ENGINE_DIR names an engine folder (include/, lib/) to use instead;
# left empty, the script says which folder of its cache fits this toolchain,
# building it first when there is none (make runs it before configuring, so
# this finds it ready).
#
# Neither is used unchecked. The script writes the SHA-256 sums of the
# libraries it built into the engine folder (libraries.sha256), and the
# libraries must match them before anything links them
# (yz_ocr_engine_checked); the model must match its pin,
# tools/ocr-model.sha256, before the exe's resources take it in
# (yz_ocr_model_checked). A file that differs fails the build and says so.
set(YZ_OCR_ENGINE_DIR "" CACHE PATH "Folder of a prebuilt OCR engine; empty: tools/build-ocr-engine.sh's")

# yz_check_sha256(TARGET LIST DIR HINT) makes TARGET, which checks the files
# LIST names in DIR against their sums (cmake/check-sha256.cmake) whenever
# any of them or the list has changed; what uses the files depends on it.
function(yz_check_sha256 target list dir hint)
  file(STRINGS ${list} lines)
  set(files "")
  foreach(line IN LISTS lines)
    # A missing file is the check's to report, not Ninja's.
    if(line MATCHES "^[0-9a-f]+ [ *](.+)$" AND EXISTS ${dir}/${CMAKE_MATCH_1})
      list(APPEND files ${dir}/${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DDIR=${dir} -DSTAMP=${stamp} -DHINT=${hint}
            -P ${PROJECT_SOURCE_DIR}/cmake/check-sha256.cmake
    DEPENDS ${list} ${files} ${PROJECT_SOURCE_DIR}/cmake/check-sha256.cmake
    COMMENT "Checking ${dir} against ${list}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${stamp})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
endfunction()

if(YZ_OCR_ENGINE_DIR)
  set(engine_dir ${YZ_OCR_ENGINE_DIR})
  set(engine_hint "The engine in ${engine_dir} (YZ_OCR_ENGINE_DIR) is not as it was built: build it again with tools/build-ocr-engine.sh.")
else()
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(engine_arch win32)
  else()
    set(engine_arch win64)
  endif()
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/build-ocr-engine.sh ${engine_arch}
                  OUTPUT_VARIABLE engine_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE engine_status)
  if(NOT engine_status EQUAL 0)
    message(FATAL_ERROR "tools/build-ocr-engine.sh ${engine_arch} failed (${engine_status})")
  endif()
  # A change to the script or to its pinned sources means another engine.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/tools/build-ocr-engine.sh ${PROJECT_SOURCE_DIR}/tools/ocr-engine.sha256)
  set(engine_hint "The engine cached in ${engine_dir} is not as tools/build-ocr-engine.sh built it: remove that folder, and the next build builds it again.")
endif()
if(NOT EXISTS ${engine_dir}/libraries.sha256)
  message(FATAL_ERROR "No libraries.sha256 in ${engine_dir}: nothing to check its libraries against. "
                      "tools/build-ocr-engine.sh writes it with the libraries it builds.")
endif()
yz_check_sha256(yz_ocr_engine_checked ${engine_dir}/libraries.sha256 ${engine_dir} "${engine_hint}")

# The libraries carry their versions in their names (libleptonica-1.82.0.a,
# libtesseract53.a).
file(GLOB leptonica_library ${engine_dir}/lib/libleptonica*.a)
file(GLOB tesseract_library ${engine_dir}/lib/libtesseract*.a)
list(LENGTH leptonica_library leptonica_count)
list(LENGTH tesseract_library tesseract_count)
if(NOT leptonica_count EQUAL 1 OR NOT tesseract_count EQUAL 1 OR NOT EXISTS ${engine_dir}/include/tesseract/baseapi.h)
  message(FATAL_ERROR "No OCR engine in ${engine_dir}: tools/build-ocr-engine.sh builds one")
endif()

add_library(yz::leptonica STATIC IMPORTED)
set_target_properties(yz::leptonica PROPERTIES
  IMPORTED_LOCATION ${leptonica_library}
  INTERFACE_INCLUDE_DIRECTORIES "${engine_dir}/include;${engine_dir}/include/leptonica")
add_library(yz::tesseract STATIC IMPORTED)
set_target_properties(yz::tesseract PROPERTIES
  IMPORTED_LOCATION ${tesseract_library}
  INTERFACE_INCLUDE_DIRECTORIES ${engine_dir}/include
  INTERFACE_LINK_LIBRARIES "yz::leptonica;ws2_32")

# The model: Debian's tesseract-ocr-chi-sim (1:4.1.0-2), installed by
# tools/install-deps.sh, pinned by tools/ocr-model.sha256.
find_path(YZ_OCR_MODEL_DIR chi_sim.traineddata PATHS /usr/share/tesseract-ocr/5/tessdata
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT YZ_OCR_MODEL_DIR)
  message(FATAL_ERROR "chi_sim.traineddata is missing: install tesseract-ocr-chi-sim (tools/install-deps.sh)")
endif()
yz_check_sha256(yz_ocr_model_checked ${PROJECT_SOURCE_DIR}/tools/ocr-model.sha256 ${YZ_OCR_MODEL_DIR}
  "The model is not the one pinned, Debian's tesseract-ocr-chi-sim 1:4.1.0-2: install that, or read the new model and pin its SHA-256 in tools/ocr-model.sha256.")
message(STATUS "OCR engine: ${engine_dir}, model: ${YZ_OCR_MODEL_DIR}/chi_sim.traineddata")
