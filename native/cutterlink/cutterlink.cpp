// The C entry points of the stand-in service.
#include "cutterlink.h"

#include "sim_service.h"

#include <cstdlib>

using cutterlink_sim::Service;

namespace {
// A text the service was given: it copies what it needs and releases the buffer when done.
struct Taken {
    const char* text;
    ~Taken() { std::free(const_cast<char*>(text)); }
};
}  // namespace

struct NodeServicePointer {
    Service service;
    NodeServicePointer(const char* r, const char* o) : service(r ? r : "", o ? o : "") {}
};

extern "C" {

NodeServicePointer* node_service(const char* resource_dir, const char* output_dir) {
    const Taken resource{resource_dir}, output{output_dir};
    try {
        return new NodeServicePointer(resource_dir, output_dir);
    } catch (...) {
        return nullptr;
    }
}

int send_message(NodeServicePointer* svc, const char* utf8_json, cutterlink_callback on_reply) {
    const Taken message{utf8_json};
    if (!svc || !utf8_json) return -1;
    try {
        return svc->service.send(utf8_json, on_reply);
    } catch (...) {  // nothing may cross the C boundary
        return -1;
    }
}

void receive_message(NodeServicePointer* svc, cutterlink_callback on_message) {
    if (!svc || !on_message) return;
    svc->service.receive(on_message);
}

int cl_sim_control(NodeServicePointer* svc, const char* utf8_json_command) {
    if (!svc || !utf8_json_command) return -1;
    try {
        return svc->service.control(utf8_json_command);
    } catch (...) {
        return -1;
    }
}

// The handle stays valid (the app may still hold it); only its threads and queue stop.
void cl_sim_shutdown(NodeServicePointer* svc) {
    if (svc) svc->service.shutdown();
}

}  // extern "C"
