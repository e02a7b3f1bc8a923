/* A device service for the tests that keeps every text it is given, as the binding's calling
 * rules allow, and releases them only when told to: each must still read as it was sent. */
#include <stdlib.h>

#include "cutterlink.h"

enum { kKeepMax = 64 };
static const char* kept[kKeepMax];
static int keptCount;
static int serviceHandle;

static void keep(const char* text) {
    if (keptCount < kKeepMax) kept[keptCount++] = text;
    else free((void*)text);
}

CUTTERLINK_API NodeServicePointer* node_service(const char* resource_dir, const char* output_dir) {
    keep(resource_dir);
    keep(output_dir);
    return (NodeServicePointer*)&serviceHandle;
}

CUTTERLINK_API int send_message(NodeServicePointer* svc, const char* utf8_json, cutterlink_callback on_reply) {
    (void)svc;
    (void)on_reply;
    keep(utf8_json);
    return 0;
}

/* Nothing to deliver: returns at once, and the app receives through the send callback only. */
CUTTERLINK_API void receive_message(NodeServicePointer* svc, cutterlink_callback on_message) {
    (void)svc;
    (void)on_message;
}

CUTTERLINK_API int keeping_count(void) { return keptCount; }

CUTTERLINK_API const char* keeping_text(int i) { return i >= 0 && i < keptCount ? kept[i] : NULL; }

CUTTERLINK_API void keeping_release(void) {
    for (int i = 0; i < keptCount; ++i) free((void*)kept[i]);
    keptCount = 0;
}
