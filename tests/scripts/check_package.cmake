# The installed library as another project sees it.
# Usage: cmake -DSTEP=install|headers|consumer|shared -DBUILD_DIR=... -DSOURCE_DIR=...
#          -DWORK_DIR=... -DINCLUDE_DIR=... -DLIBRARY_DIR=... -DGENERATOR=...
#          -DCXX_COMPILER=... -DCXX_FLAGS=... -DLINKER_FLAGS=... -P check_package.cmake
# INCLUDE_DIR, LIBRARY_DIR: where the install puts headers and libraries, under the prefix.
# install: installs BUILD_DIR into WORK_DIR/prefix, anew; only the public
#   headers and librivlet are installed as library.
# headers: builds tests/package/headers against it: every header alone.
# consumer: builds the README's example against it, with CMake and with
#   pkg-config, runs both on tests/package/example.srt and compares what they
#   print with tests/package/example.vtt.
# shared: builds librivlet shared from SOURCE_DIR, installs it into
#   WORK_DIR/shared-prefix, checks that it exports rivlet:: alone, and runs
#   the example built against it.
cmake_minimum_required(VERSION 3.25)
set(prefix "${WORK_DIR}/prefix")
set(expected "${SOURCE_DIR}/tests/package/example.vtt")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "Failed (${failed}): ${shown}")
  endif()
endfunction()

# Configures and builds the project in source into build, against the prefix.
function(build_against_prefix source build prefix)
  file(REMOVE_RECURSE "${build}")
  run(${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
      -DCMAKE_BUILD_TYPE=Release ${ARGN})
  run(${CMAKE_COMMAND} --build "${build}" --parallel 4)
endfunction()

# The README's example: its one C++ block.
function(write_example file)
  file(READ "${SOURCE_DIR}/README.md" readme)
  string(REGEX MATCH "```cpp\n(.*)\n```" block "${readme}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "README.md has no C++ example")
  endif()
  file(WRITE "${file}" "${CMAKE_MATCH_1}\n")
endfunction()

# Runs the example on the sample input, from a folder with a space in its name.
function(check_example program)
  file(MAKE_DIRECTORY "${WORK_DIR}/in put")
  file(COPY "${SOURCE_DIR}/tests/package/example.srt" DESTINATION "${WORK_DIR}/in put")
  execute_process(COMMAND "${program}" "${WORK_DIR}/in put/example.srt" 1500
                  RESULT_VARIABLE failed OUTPUT_VARIABLE printed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "${program} failed (${failed}): ${error}")
  endif()
  file(READ "${expected}" expected_text)
  if(NOT printed STREQUAL expected_text)
    message(FATAL_ERROR "${program} printed\n${printed}\nnot ${expected}:\n${expected_text}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${prefix}")
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
  file(GLOB_RECURSE headers RELATIVE "${prefix}/${INCLUDE_DIR}" "${prefix}/${INCLUDE_DIR}/*")
  foreach(header IN LISTS headers)
    if(NOT header MATCHES "^rivlet/[a-z_]+\\.h$")
      message(FATAL_ERROR "${header} is installed, which is no public header")
    endif()
  endforeach()
  file(GLOB libraries RELATIVE "${prefix}/${LIBRARY_DIR}" "${prefix}/${LIBRARY_DIR}/*.a")
  if(NOT libraries STREQUAL "librivlet.a")
    message(FATAL_ERROR "The install holds ${libraries}, not librivlet.a alone")
  endif()
elseif(STEP STREQUAL "headers")
  build_against_prefix("${SOURCE_DIR}/tests/package/headers" "${WORK_DIR}/headers" "${prefix}"
                       "-DRIVLET_HEADERS=${prefix}/${INCLUDE_DIR}")
elseif(STEP STREQUAL "consumer")
  write_example("${WORK_DIR}/retime.cpp")
  build_against_prefix("${SOURCE_DIR}/tests/package" "${WORK_DIR}/consumer" "${prefix}"
                       "-DEXAMPLE=${WORK_DIR}/retime.cpp")
  check_example("${WORK_DIR}/consumer/retime")
  # As the README builds it without CMake.
  set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBRARY_DIR}/pkgconfig")
  execute_process(COMMAND pkg-config --cflags --libs --static rivlet
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "pkg-config does not find rivlet.pc under ${prefix}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  run("${CXX_COMPILER}" -std=c++20 ${cxx_flags} "${WORK_DIR}/retime.cpp" ${flags}
      -o "${WORK_DIR}/retime-pkg-config")
  check_example("${WORK_DIR}/retime-pkg-config")
elseif(STEP STREQUAL "shared")
  set(build "${WORK_DIR}/shared-build")
  set(shared_prefix "${WORK_DIR}/shared-prefix")
  file(REMOVE_RECURSE "${build}" "${shared_prefix}")
  run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
      "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}" -DCMAKE_BUILD_TYPE=Release
      -DBUILD_SHARED_LIBS=ON)
  run(${CMAKE_COMMAND} --build "${build}" --target librivlet --parallel)
  run(${CMAKE_COMMAND} --install "${build}" --prefix "${shared_prefix}" --component library)
  set(library "${shared_prefix}/${LIBRARY_DIR}/librivlet.so.2")
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "No ${library}: the shared library's SONAME is not librivlet.so.2")
  endif()
  execute_process(COMMAND nm -D --defined-only -C "${library}" OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm cannot read ${library}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(foreign "")
  foreach(symbol IN LISTS symbols)
    string(REGEX REPLACE "^[0-9a-f]* *[A-Za-z] " "" name "${symbol}")
    if(name AND NOT name MATCHES "^((typeinfo|typeinfo name|vtable) for )?rivlet::")
      list(APPEND foreign "${name}")
    endif()
  endforeach()
  if(foreign)
    list(JOIN foreign "\n  " shown)
    message(FATAL_ERROR "The shared library exports names outside rivlet::\n  ${shown}")
  endif()
  write_example("${WORK_DIR}/retime.cpp")
  build_against_prefix("${SOURCE_DIR}/tests/package" "${WORK_DIR}/shared-consumer"
                       "${shared_prefix}" "-DEXAMPLE=${WORK_DIR}/retime.cpp")
  check_example("${WORK_DIR}/shared-consumer/retime")
else()
  message(FATAL_ERROR "STEP is install, headers, consumer or shared, not \"${STEP}\"")
endif()
