#include "platform/screen_util.h"

ScreenUtil& ScreenUtil::instance() {
    static ScreenUtil* s = new ScreenUtil();  // lives until the process ends
    return *s;
}
