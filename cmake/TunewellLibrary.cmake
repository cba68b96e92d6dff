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

# tunewell_test_suite(NAME DIR DEPS...): one GoogleTest executable of every .cpp in DIR,
# each test registered with CTest.
function(tunewell_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TUNEWELL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TUNEWELL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
