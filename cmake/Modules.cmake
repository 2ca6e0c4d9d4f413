# One folder is one target. Its sources are all the .cpp files in and below it.

# orvanta_module(<name> [PUBLIC <target>...] [PRIVATE <target>...]) makes the library orvanta::<name>.
function(orvanta_module name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_library(orvanta_${name} STATIC ${sources})
  add_library(orvanta::${name} ALIAS orvanta_${name})
  target_include_directories(orvanta_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(orvanta_${name} ${ARGN})
endfunction()

# orvanta_tests(<name> [<target>...]) makes the program <name>_tests, whose cases carry the CTest label <name>.
function(orvanta_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE orvanta::test_support orvanta_test_main ${ARGN})
  # Test bodies are long and run once; optimising them would double the build.
  target_compile_options(${name}_tests PRIVATE -O0)
  add_dependencies(${name}_tests orvanta-drive)
  add_dependencies(native_tests ${name}_tests)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} TIMEOUT 300
    ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt")
endfunction()

# Adds every folder directly below the current one that has a CMakeLists.txt.
function(orvanta_add_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory("${folder}")
  endforeach()
endfunction()
