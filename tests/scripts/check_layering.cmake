# Holds each folder's includes to its library's link line: a folder includes
# only its own headers and those of the folders it links, it links only
# folders below it, and the console is for app/ alone, so that the rest stays
# a conversion library that talks to no terminal. The public headers
# (include/rivlet) include only one another and the system's, and batch mode
# (app/'s batch, command line and standard streams) only the public headers
# and app/'s own.
# Usage: cmake -DSOURCE_DIR=... -DLAYERING_FILE=... -P check_layering.cmake
# LAYERING_FILE: one line per folder, bottom to top, "folder: linked folders".
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${LAYERING_FILE}" layering)
set(folders_below "")
set(faults "")
foreach(line IN LISTS layering)
  string(REGEX REPLACE ":.*" "" folder "${line}")
  string(REGEX REPLACE "^[^:]*:[ ]*" "" linked "${line}")
  separate_arguments(linked)
  foreach(used IN LISTS linked)
    if(NOT used IN_LIST folders_below)
      list(APPEND faults "${folder} links ${used}, which is not below it")
    endif()
    if(used STREQUAL "console" AND NOT folder STREQUAL "app")
      list(APPEND faults "${folder} links the console, which is for app/ alone")
    endif()
  endforeach()
  list(APPEND all_folders ${folder})
  list(APPEND folders_below ${folder})
  set(linked_by_${folder} ${linked})
endforeach()

foreach(folder IN LISTS all_folders)
  # A folder's own files; a folder below it is a folder of its own.
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.h.in")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
    foreach(include IN LISTS includes)
      # The deepest folder of the list that holds the included header.
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" included "${include}")
      get_filename_component(included "${included}" DIRECTORY)
      while(included AND NOT included IN_LIST all_folders)
        get_filename_component(included "${included}" DIRECTORY)
      endwhile()
      if(included AND NOT included STREQUAL folder
         AND NOT included IN_LIST linked_by_${folder})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        list(APPEND faults "${shown} includes from ${included}/, which ${folder} does not link")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB public_headers "${SOURCE_DIR}/include/rivlet/*.h")
if(NOT public_headers)
  list(APPEND faults "include/rivlet holds no public header")
endif()
foreach(header IN LISTS public_headers)
  file(STRINGS "${header}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(include IN LISTS includes)
    if(include MATCHES "\"" OR (include MATCHES "/" AND NOT include MATCHES "<rivlet/"))
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${header}")
      list(APPEND faults "${shown}: ${include} is neither a public nor a system header")
    endif()
  endforeach()
endforeach()
file(GLOB batch_sources "${SOURCE_DIR}/app/batch.*" "${SOURCE_DIR}/app/command_line.*"
     "${SOURCE_DIR}/app/standard_streams.*")
foreach(source IN LISTS batch_sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include IN LISTS includes)
    if(NOT include MATCHES "\"app/")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      list(APPEND faults "${shown}: ${include}: batch mode uses the public API alone")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "The layering does not hold:\n  ${shown}")
endif()
list(LENGTH all_folders count)
message(STATUS "${count} folders include only from what they link")
