#ifndef QUENDLE_PLUGIN_C_API_H
#define QUENDLE_PLUGIN_C_API_H
/* The plug-in library's only export, under its plain C name. */
#include "platform/embedding/plugin_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the "quendle_plugin" method channel with the host's registrar. */
PW_PLUGIN_EXPORT void QuendlePluginCApiRegisterWithRegistrar(PwPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
