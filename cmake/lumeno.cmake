# Shared build settings and helpers for the project's libraries and tests.

add_library(lumeno_options INTERFACE)
target_include_directories(lumeno_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(lumeno_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(LUMENO_SANITIZE)
  target_compile_options(lumeno_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(lumeno_options INTERFACE -fsanitize=address,undefined)
endif()

# lumeno_library(<folder> [DEPS <targets>...] [PRIVATE <targets>...])
# Builds every .cpp of the folder into the static library lumeno_<folder>.
function(lumeno_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  if(NOT srcs)
    # A folder whose first sources are still to come.
    add_library(lumeno_${folder} INTERFACE)
    target_link_libraries(lumeno_${folder} INTERFACE lumeno_options ${ARG_DEPS})
    return()
  endif()
  add_library(lumeno_${folder} STATIC ${srcs})
  target_link_libraries(lumeno_${folder} PUBLIC lumeno_options ${ARG_DEPS})
  if(ARG_PRIVATE)
    target_link_libraries(lumeno_${folder} PRIVATE ${ARG_PRIVATE})
  endif()
endfunction()

# The test and benchmark programs' own code. It mostly calls into the
# libraries, which keep the build type's optimisation, so -Og serves it and
# compiles four times faster than -O2 under the sanitizers; line tables (-g1)
# are all a sanitizer's report needs.
add_library(lumeno_test_options INTERFACE)
target_compile_options(lumeno_test_options INTERFACE
  $<$<NOT:$<CONFIG:Debug>>:-Og> $<$<CONFIG:RelWithDebInfo>:-g1>)

# lumeno_gtest(<target> [LABELS <label>...] [COST <n>])
# Registers a GoogleTest program with ctest as one test that runs the program
# whole in a shuffled order: no test may lean on what another left behind.
# The order follows GTEST_RANDOM_SEED (scripts/test sets one; unset, gtest
# draws one and prints it). Only failures are printed (--gtest_brief); the
# results of every test land in <build>/test-results/<target>.xml, from which
# scripts/test lists the failed tests. COST orders the longest first: the
# seconds a program took on two cores, so that the two longest start at once.
function(lumeno_gtest target)
  cmake_parse_arguments(ARG "" "COST" "LABELS" ${ARGN})
  add_test(NAME ${target}
    COMMAND ${target} --gtest_shuffle --gtest_brief=1
            --gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${target}.xml
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(labels gtest ${ARG_LABELS})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "LUMENO_BUILD_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 3600
    LABELS "${labels}")
  if(ARG_COST)
    set_tests_properties(${target} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# lumeno_tests(<folder> LIBS <targets>... [EXCLUDE <file>...] [COST <n>])
# Builds tests/<folder>/*.cpp, but the files named in EXCLUDE (built once
# into a library that other test programs share), into one GoogleTest
# program, test_<folder>, registered through lumeno_gtest.
function(lumeno_tests folder)
  cmake_parse_arguments(ARG "" "COST" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/tests/${folder}/${file})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${folder} ${srcs})
  target_link_libraries(test_${folder} PRIVATE lumeno_test_options ${ARG_LIBS}
    lumeno_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  lumeno_gtest(test_${folder} COST ${ARG_COST})
endfunction()
