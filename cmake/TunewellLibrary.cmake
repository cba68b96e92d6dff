# tunewell_library(NAME DIR DEPS...): one static library per top-level folder, made of
# every .cpp below that folder. Include paths are rooted at the repository, so code says
# #include "foundation/file.h".
function(tunewell_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()  # a folder whose code is still to come
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# tunewell_test_environment(SUITE OUT_VAR): the ENVIRONMENT of the suite's tests. Each
# suite has a home of its own under the build tree, with its own XDG folders (the runtime
# folder private, mode 0700, as the single-instance lock demands), so no test reads or
# writes the user's real configuration (registry.conf, the log's state folder, ~/.dbus).
function(tunewell_test_environment suite out_var)
  set(home ${PROJECT_BINARY_DIR}/test-home/${suite})
  file(MAKE_DIRECTORY ${home}/config ${home}/state ${home}/data ${home}/cache ${home}/runtime)
  file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out_var} HOME=${home} XDG_CONFIG_HOME=${home}/config XDG_STATE_HOME=${home}/state
      XDG_DATA_HOME=${home}/data XDG_CACHE_HOME=${home}/cache XDG_RUNTIME_DIR=${home}/runtime PARENT_SCOPE)
endfunction()

# tunewell_test_suite(NAME DIR DEPS...): one GoogleTest executable of every .cpp in DIR, run
# in the suite's own environment. The files compile in unity batches over a precompiled
# GoogleTest header, so a name local to one test file must not clash with another's: each
# test file keeps its helpers in a namespace named after the file. Normally every test is
# registered with CTest on its own; with TUNEWELL_TEST_PER_SUITE (the sanitizer builds) the
# suite runs as TUNEWELL_TEST_SHARDS processes instead, since a sanitized process takes far
# longer to start than most tests take to run.
function(tunewell_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TUNEWELL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TUNEWELL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(TUNEWELL_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TUNEWELL_UNITY_BATCH})
  endif()
  if(TUNEWELL_TEST_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <cstdint> <filesystem>
                              <functional> <memory> <string> <string_view> <vector>)
  endif()
  tunewell_test_environment(${name} environment)
  if(TUNEWELL_TEST_PER_SUITE)
    foreach(shard RANGE 1 ${TUNEWELL_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      set(test ${name}.shard${shard})
      add_test(NAME ${test} COMMAND ${name})
      set_tests_properties(${test} PROPERTIES TIMEOUT 1500 ENVIRONMENT
        "${environment};GTEST_TOTAL_SHARDS=${TUNEWELL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  # The discovered tests get their environment from a script CTest reads after the list
  # of tests: gtest_discover_tests would split a property of several values.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script} "foreach(test IN LISTS ${name}_TESTS)\n"
                       "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${environment}\")\n"
                       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
