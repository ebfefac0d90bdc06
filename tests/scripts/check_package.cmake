# The installed library as another project sees it.
# Usage: cmake -DSTEP=install|headers|consumer -DBUILD_DIR=... -DSOURCE_DIR=...
#          -DWORK_DIR=... -DINCLUDE_DIR=... -DLIBRARY_DIR=... -DGENERATOR=...
#          -DCXX_COMPILER=... -DCXX_FLAGS=... -DLINKER_FLAGS=... -P check_package.cmake
# INCLUDE_DIR, LIBRARY_DIR: where the install puts headers and libraries, under the prefix.
# install: installs BUILD_DIR into WORK_DIR/prefix, anew.
# headers: builds tests/package/headers against it: every header alone.
# consumer: builds tests/package against it, converts its SubRip input into SAMI
#   and compares the output's bytes.
cmake_minimum_required(VERSION 3.25)
set(prefix "${WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "Failed (${failed}): ${shown}")
  endif()
endfunction()

# Configures and builds the project in source into build, against the prefix.
function(build_against_prefix source build)
  file(REMOVE_RECURSE "${build}")
  run(${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
      -DCMAKE_BUILD_TYPE=Release ${ARGN})
  run(${CMAKE_COMMAND} --build "${build}" --parallel 4)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${prefix}")
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
  # The program's own folders talk to the terminal: they are no part of the library.
  file(GLOB_RECURSE terminal_code "${prefix}/${INCLUDE_DIR}/rivlet/console/*"
       "${prefix}/${INCLUDE_DIR}/rivlet/app/*" "${prefix}/${LIBRARY_DIR}/*rivlet_console*"
       "${prefix}/${LIBRARY_DIR}/*rivlet_app*")
  if(terminal_code)
    message(FATAL_ERROR "The console or app/ was installed as library: ${terminal_code}")
  endif()
elseif(STEP STREQUAL "headers")
  build_against_prefix("${SOURCE_DIR}/tests/package/headers" "${WORK_DIR}/headers"
                       "-DRIVLET_HEADERS=${prefix}/${INCLUDE_DIR}/rivlet")
elseif(STEP STREQUAL "consumer")
  set(build "${WORK_DIR}/consumer")
  build_against_prefix("${SOURCE_DIR}/tests/package" "${build}")
  set(golden "${SOURCE_DIR}/tests/package")
  file(MAKE_DIRECTORY "${build}/out put")
  execute_process(COMMAND "${build}/convert_to_sami" "${golden}/example.srt" "${build}/out put/example"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE printed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "The consumer failed (${failed}): ${error}")
  endif()
  if(NOT printed STREQUAL "${build}/out put/example.Smi\n")
    message(FATAL_ERROR "The consumer printed \"${printed}\", not the name of its output")
  endif()
  file(READ "${build}/out put/example.Smi" written HEX)
  file(READ "${golden}/example.Smi" expected HEX)
  if(NOT written STREQUAL expected)
    message(FATAL_ERROR "The consumer's SAMI output differs from ${golden}/example.Smi")
  endif()
else()
  message(FATAL_ERROR "STEP is install, headers or consumer, not \"${STEP}\"")
endif()
