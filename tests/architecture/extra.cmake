# The include order of the areas, checked over the whole source tree, and the check's own tests.
add_test(NAME architecture.IncludeOrder
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/scripts/check_layers.cmake)
set_tests_properties(architecture.IncludeOrder PROPERTIES LABELS architecture)
target_compile_definitions(test_architecture PRIVATE
  PENWICK_CMAKE_COMMAND="${CMAKE_COMMAND}"
  PENWICK_CHECK_LAYERS="${CMAKE_SOURCE_DIR}/scripts/check_layers.cmake")
