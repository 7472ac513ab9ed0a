# Fails when a source file of a layer includes a header by a path that climbs out of its
# folder ("../game/play.h"): the compiler looks beside the including file first, so such an
# include would reach any layer, above its own too, past the include roots the build gives.
# Run as: cmake -DSOURCE_DIR=... -P climbing_includes.cmake
set(found "")
foreach(folder platform state music wordlist functions game main server tools)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      string(APPEND found "${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of their folder:\n${found}")
endif()
