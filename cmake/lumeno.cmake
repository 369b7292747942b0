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

# lumeno_tests(<folder> LIBS <targets>...)
# Builds tests/<folder>/*.cpp into one GoogleTest program, test_<folder>.
function(lumeno_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${folder} ${srcs})
  target_link_libraries(test_${folder} PRIVATE ${ARG_LIBS} lumeno_test_support
    GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${folder}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMENO_BUILD_DIR=${PROJECT_BINARY_DIR}" TIMEOUT 900)
endfunction()
