# The local OCR engine of the Windows builds: Tesseract and Leptonica as static
# libraries (yz::tesseract, yz::leptonica), built by tools/build-ocr-engine.sh
# into a cache outside the build tree, and the simplified-Chinese model that
# the exe carries (YZ_OCR_MODEL_DIR holds chi_sim.traineddata).
#
# YZ_OCR_ENGINE_DIR names an engine folder (include/, lib/) to use instead;
# left empty, the script says which folder of its cache fits this toolchain,
# building it first when there is none (make runs it before configuring, so
# this finds it ready).
set(YZ_OCR_ENGINE_DIR "" CACHE PATH "Folder of a prebuilt OCR engine; empty: tools/build-ocr-engine.sh's")

if(YZ_OCR_ENGINE_DIR)
  set(engine_dir ${YZ_OCR_ENGINE_DIR})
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
endif()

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

# The model: Debian's tesseract-ocr-chi-sim, installed by tools/install-deps.sh.
find_path(YZ_OCR_MODEL_DIR chi_sim.traineddata PATHS /usr/share/tesseract-ocr/5/tessdata
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT YZ_OCR_MODEL_DIR)
  message(FATAL_ERROR "chi_sim.traineddata is missing: install tesseract-ocr-chi-sim (tools/install-deps.sh)")
endif()
message(STATUS "OCR engine: ${engine_dir}, model: ${YZ_OCR_MODEL_DIR}/chi_sim.traineddata")
