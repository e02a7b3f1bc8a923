# The tests load the stand-in library from the build tree at run time; they never link it.
add_dependencies(test_graphic graphic)
target_include_directories(test_graphic PRIVATE ${CMAKE_SOURCE_DIR}/native/graphic/include)
# Fontconfig sees the machine's fonts (its own configuration, included whole) and the tests' own
# fonts, which have some of the number signs that stand before digits (U+0600...) and some letters
# of scripts whose letters join (Syriac, Mongolian, N'Ko) that the machine's fonts may lack: the
# text layout draws those from them as from any font on the machine. The test environment takes
# the file from this variable of the tests' own; a FONTCONFIG_FILE of the caller it sets aside.
pkg_get_variable(GRAPHIC_TEST_FONTCONFIG_DIR fontconfig confdir)
if(NOT GRAPHIC_TEST_FONTCONFIG_DIR)
  set(GRAPHIC_TEST_FONTCONFIG_DIR /etc/fonts)
endif()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/graphic-fonts.conf "<?xml version=\"1.0\"?>
<fontconfig>
  <include ignore_missing=\"no\">${GRAPHIC_TEST_FONTCONFIG_DIR}/fonts.conf</include>
  <dir>${CMAKE_SOURCE_DIR}/tests/fixtures/graphic/fonts</dir>
</fontconfig>
")
set(test_properties ENVIRONMENT_MODIFICATION "PENWICK_TEST_FONTCONFIG_FILE=set:${CMAKE_CURRENT_BINARY_DIR}/graphic-fonts.conf")

# A letter that no font has is seen only where no font on the machine may have it: its suite runs
# with the tests' own fonts alone.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/graphic-own-fonts.conf "<?xml version=\"1.0\"?>
<fontconfig>
  <dir>${CMAKE_SOURCE_DIR}/tests/fixtures/graphic/fonts</dir>
</fontconfig>
")
set(graphic_own_fonts_suite "*GraphicTextLetterNoFontHas.*")
set(test_filter TEST_FILTER "-${graphic_own_fonts_suite}")
gtest_discover_tests(test_graphic
  DISCOVERY_MODE PRE_TEST TEST_FILTER "${graphic_own_fonts_suite}"
  PROPERTIES LABELS graphic ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION "PENWICK_TEST_FONTCONFIG_FILE=set:${CMAKE_CURRENT_BINARY_DIR}/graphic-own-fonts.conf"
  DISCOVERY_TIMEOUT 60)
