# The text PDF pages of the text render comparison, written into the build
# tree by tests/content/make_text_fixtures.py. Included by every test folder
# that renders them; the target is made once.
if(NOT TARGET text_fixtures)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(LUMENO_TEXT_FIXTURE_DIR ${PROJECT_BINARY_DIR}/tests/content/text_fixtures
      CACHE INTERNAL "")
  add_custom_command(
    OUTPUT ${LUMENO_TEXT_FIXTURE_DIR}/stamp
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/content/make_text_fixtures.py
            ${LUMENO_TEXT_FIXTURE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMENO_TEXT_FIXTURE_DIR}/stamp
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/content/make_text_fixtures.py
            ${PROJECT_SOURCE_DIR}/tests/content/make_vector_fixtures.py
    COMMENT "Writing the text fixtures")
  add_custom_target(text_fixtures DEPENDS ${LUMENO_TEXT_FIXTURE_DIR}/stamp)
endif()
