# The sign-in dialog tests run the local cloud stand-in in-process; the gallery tour builds the
# gallery's forms page.
target_link_libraries(test_uikit PRIVATE devcloud_core)
target_sources(test_uikit PRIVATE ${CMAKE_SOURCE_DIR}/tools/kit_gallery/gallery.cpp
  ${CMAKE_SOURCE_DIR}/tools/kit_gallery/pages/forms_page.cpp)
target_include_directories(test_uikit PRIVATE ${CMAKE_SOURCE_DIR}/tools/kit_gallery)
