/* C interface of the device-driver service (stand-in build).
 *
 * All texts are NUL-terminated UTF-8 in buffers of the shared allocator (malloc/free here, the COM
 * task allocator on Windows), and each belongs to the side that receives it: every text given to
 * the service (the two folders, every message) is the service's from the call on, and it releases
 * it; every text it hands to a callback belongs to the callee, which releases it.
 */
#ifndef CUTTERLINK_H
#define CUTTERLINK_H

#if defined(_WIN32)
#define CUTTERLINK_API __declspec(dllexport)
#else
#define CUTTERLINK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NodeServicePointer NodeServicePointer;
typedef void (*cutterlink_callback)(const char* utf8_json);

/* Starts a service with its resource folder and its output folder; returns its handle. */
CUTTERLINK_API NodeServicePointer* node_service(const char* resource_dir, const char* output_dir);

/* Hands one message to the service. A reply may come through `on_reply`, only while this call
 * runs and on the calling thread. Answers 0 when the message was taken, -1 otherwise. */
CUTTERLINK_API int send_message(NodeServicePointer* svc, const char* utf8_json, cutterlink_callback on_reply);

/* Blocks and delivers every message of the service through `on_message`, on the calling thread,
 * until the service is shut down. */
CUTTERLINK_API void receive_message(NodeServicePointer* svc, cutterlink_callback on_message);

/* Stand-in only: test controls, one JSON object {"op": ...} (the caller keeps its text). Answers 0
 * on success, -1 otherwise. */
CUTTERLINK_API int cl_sim_control(NodeServicePointer* svc, const char* utf8_json_command);

/* Stand-in only: stops the service's timers and makes receive_message return. */
CUTTERLINK_API void cl_sim_shutdown(NodeServicePointer* svc);

#ifdef __cplusplus
}
#endif

#endif
