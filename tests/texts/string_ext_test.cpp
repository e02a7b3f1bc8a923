#include <gtest/gtest.h>

#include "localization/locale_manager.h"
#include "localization/string_ext.h"

// The process's manager answers from the en-US asset when no language is stored.
TEST(StringExt, TranslatesAndShowsAMissingKeyItself) {
    EXPECT_EQ(StringExt::localString("SERVER_EXCEPTION"), "Server error. Please try again later.");
    EXPECT_EQ(StringExt::localString("NO_SUCH_KEY_ANYWHERE"), "NO_SUCH_KEY_ANYWHERE");
}
