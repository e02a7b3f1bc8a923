/*
 * Holds one unowned navigator pointer, null until setCurrent() stores one.
 */
#include "platform/page_navigator.h"

namespace {
PageNavigator* s_current = nullptr;
}  // namespace

PageNavigator* PageNavigator::current() { return s_current; }

void PageNavigator::setCurrent(PageNavigator* navigator) { s_current = navigator; }
