# The language files: lang/*.lng are kept in UTF-8 so that they read, diff and merge as
# text; the program folder gets each as UTF-16LE with a byte-order mark, the form that
# holds every script whatever the system's narrow code page. Included by the rules that
# lay out the program folder (skins/CMakeLists.txt), which define app_dir and collect
# app_files.
find_program(ICONV iconv)
if(NOT ICONV)
  message(FATAL_ERROR "iconv (Debian: libc-bin) writes the language files as UTF-16LE")
endif()

file(GLOB language_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/lang/*.lng)
foreach(source IN LISTS language_sources)
  get_filename_component(name ${source} NAME)
  set(target ${app_dir}/${name})
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${app_dir}
    COMMAND sh ${PROJECT_SOURCE_DIR}/lang/to-utf16le.sh ${source} ${target}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/lang/to-utf16le.sh
    COMMENT "Writing the language file ${name} as UTF-16LE"
    VERBATIM)
  list(APPEND app_files ${target})
endforeach()
