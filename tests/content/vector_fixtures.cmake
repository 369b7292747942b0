# The vector-only PDF pages of the render comparison, written into the build
# tree by tests/content/make_vector_fixtures.py. Included by every test folder
# that renders them; the target is made once.
if(NOT TARGET vector_fixtures)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(LUMENO_VECTOR_FIXTURE_DIR ${PROJECT_BINARY_DIR}/tests/content/vector_fixtures
      CACHE INTERNAL "")
  add_custom_command(
    OUTPUT ${LUMENO_VECTOR_FIXTURE_DIR}/stamp
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/content/make_vector_fixtures.py
            ${LUMENO_VECTOR_FIXTURE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMENO_VECTOR_FIXTURE_DIR}/stamp
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/content/make_vector_fixtures.py
    COMMENT "Writing the vector fixtures")
  add_custom_target(vector_fixtures DEPENDS ${LUMENO_VECTOR_FIXTURE_DIR}/stamp)
endif()
