/* What the built plug-in tells the Turtle generator about itself: its effect
   types (one plug-in URI each) and its host controls in control order. Plain
   C, so that the generator needs nothing of the plug-in but this header. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KorvaneEmitType)(void* context, const char* uri, int32_t inputs, int32_t outputs);
typedef void (*KorvaneEmitControl)(void* context, uint32_t index, const char* name, const char* units,
                                   float defaultValue, int32_t numSteps, int32_t discrete);

/* Non-zero when the plug-in could describe itself. */
typedef int (*KorvaneDescribeFunction)(KorvaneEmitType emitType, KorvaneEmitControl emitControl, void* context);

#define KORVANE_DESCRIBE_SYMBOL "korvane_lv2_describe"

/* The editor's LV2 UI, shared by every plug-in type of the bundle. */
#define KORVANE_EDITOR_URI "urn:quazar:korvane2:editor"

#ifdef __cplusplus
}
#endif
