#include "cutterlink_plugin_ffi/cutterlink_plugin.h"

void initDriverServer(const QString&, const QString&) {}
