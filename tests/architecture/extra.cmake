# The include order of the areas, checked over the whole source tree, and the check's own tests.
add_test(NAME architecture.IncludeOrder
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/scripts/check_layers.cmake)
set_tests_properties(architecture.IncludeOrder PROPERTIES LABELS architecture)

# penwick_core stands without the UI layer: every object of it links against the areas below only,
# and its own link libraries (the test's arguments) do not name penwick_ui.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/core_links_main.cpp [=[
#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "penwick_ui") == 0) {
            std::puts("penwick_core links penwick_ui");
            return 1;
        }
    }
    return 0;
}
]=])
add_executable(architecture_core_links ${CMAKE_CURRENT_BINARY_DIR}/core_links_main.cpp)
target_link_libraries(architecture_core_links PRIVATE
  penwick_core penwick_foundation penwick_platform penwick_assets)
add_dependencies(test_architecture architecture_core_links)
get_target_property(core_link_libraries penwick_core LINK_LIBRARIES)
add_test(NAME architecture.CoreLinksWithoutUi COMMAND architecture_core_links ${core_link_libraries})
set_tests_properties(architecture.CoreLinksWithoutUi PROPERTIES LABELS architecture)
