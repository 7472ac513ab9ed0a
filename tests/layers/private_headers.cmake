# Fails when a file outside a folder includes that folder's private header
# ("music/music_private.h"): such a header hands out a module's state for writing, and only
# the module's own files may write it. Run as: cmake -DSOURCE_DIR=... -P private_headers.cmake
set(found "")
foreach(folder platform state music wordlist functions game main server tools tests bench fuzz)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*_private\\.h\"")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      if(NOT line MATCHES "\"${folder}/[^\"]*_private\\.h\"")
        string(APPEND found "${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "private headers included from outside their folder:\n${found}")
endif()
