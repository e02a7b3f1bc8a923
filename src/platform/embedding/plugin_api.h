#ifndef PENWICK_PLATFORM_EMBEDDING_PLUGIN_API_H
#define PENWICK_PLATFORM_EMBEDDING_PLUGIN_API_H
/*
 * The C interface between the host and a plug-in library. Plain C so that a plug-in needs neither
 * Qt nor the application's libraries, and the same sources build for Windows with MinGW.
 *
 * The host fills a PwPluginRegistrar and passes its address to the plug-in's registration export.
 * Every call runs on the host's main thread. Byte buffers are copied by the receiving side, so
 * neither side keeps memory that the other owns.
 */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever the layout of the structures below changes. */
#define PW_PLUGIN_ABI_VERSION 1u

#if defined(_WIN32)
#define PW_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PW_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

typedef struct PwPluginRegistrar PwPluginRegistrar;
typedef PwPluginRegistrar* PwPluginRegistrarRef;

/* One incoming message's answer slot; answered with send_response exactly once. */
typedef struct PwResponseHandle PwResponseHandle;

typedef struct PwPlatformMessage {
    size_t struct_size;
    const char* channel;                     /* zero-terminated */
    const uint8_t* message;
    size_t message_size;
    const PwResponseHandle* response_handle;
} PwPlatformMessage;

typedef void (*PwMessageCallback)(PwPluginRegistrarRef registrar, const PwPlatformMessage* message,
                                  void* user_data);
typedef void (*PwRegistrarDestroyedCallback)(PwPluginRegistrarRef registrar, void* user_data);

typedef struct PwHostApi {
    size_t struct_size;
    /* Sets (or with a null callback removes) the handler of a channel. The handler stays until it
     * is replaced or the registrar is destroyed. */
    void (*set_message_handler)(PwPluginRegistrarRef registrar, const char* channel,
                                PwMessageCallback callback, void* user_data);
    /* Answers one message. An empty answer (size 0) means "not implemented". Unknown or already
     * answered handles are ignored. */
    void (*send_response)(PwPluginRegistrarRef registrar, const PwResponseHandle* handle,
                          const uint8_t* data, size_t size);
    /* Called once, just before the host destroys the registrar (its handlers are removed first). */
    void (*set_destruction_handler)(PwPluginRegistrarRef registrar,
                                    PwRegistrarDestroyedCallback callback, void* user_data);
} PwHostApi;

struct PwPluginRegistrar {
    uint32_t abi_version;   /* PW_PLUGIN_ABI_VERSION */
    const PwHostApi* api;
    void* host_data;        /* the host's own object; plug-ins leave it alone */
};

/* The signature of a plug-in's registration export. */
typedef void (*PwPluginRegisterFunction)(PwPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
