# Checks the layering of the program's folders: a file may include headers of its own
# folder and of the folders before it in LAYERS, never of one after it. Run by the build
# (target check_layers) as `cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake`.
set(LAYERS
  platform
  foundation
  audio
  skinner/graphics
  skinner/skin
  skinner/controls
  skinner/menus
  skinner/forms
  player
  tools)

# rank_of(PATH OUT): the index of the layer PATH lies in, or -1 outside every layer.
function(rank_of path out)
  set(best -1)
  set(best_length 0)
  set(index 0)
  foreach(layer ${LAYERS})
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${layer}/" AND length GREATER best_length)
      set(best ${index})
      set(best_length ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

set(faults "")
foreach(layer ${LAYERS})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    rank_of("${file}" own)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      rank_of("${included}" theirs)
      if(theirs GREATER own)
        list(APPEND faults "${file} includes ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A folder includes a folder that comes after it (order: ${LAYERS}):\n  ${text}")
endif()
