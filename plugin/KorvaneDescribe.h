/* What the built plug-in tells the Turtle generator about itself: its effect
   types (one plug-in URI each) and its host controls in control order. Plain
   C, so that the generator needs nothing of the plug-in but this header. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KorvaneEmitType)(void* context, const char* uri, int32_t inputs, int32_t outputs);

/* One host control. Texts are UTF-8 and live for the call only. */
typedef struct {
    uint32_t index;          /* control index + 1 is its slot number */
    const char* name;        /* empty: the slot has no name yet */
    const char* units;
    const char* group;       /* the parameter's component; empty for none */
    float defaultValue;      /* what a fresh instance holds, normalised */
    int32_t numSteps;
    int32_t discrete;
    /* The display texts of the steps at k / (numSteps - 1) for a discrete
       control whose parameter is in the default rack; 0 texts otherwise. */
    const char* const* stepLabels;
    uint32_t numStepLabels;
    /* Non-zero when the steps are all the parameter's values (a choice). */
    int32_t stepsAreChoices;
    /* 1 a switch of two states, 2 a button that acts once each time it goes
       on (the host sets it back to 0); 0 neither. */
    int32_t twoState;
} KorvaneControl;

typedef void (*KorvaneEmitControl)(void* context, const KorvaneControl* control);

/* Non-zero when the plug-in could describe itself. */
typedef int (*KorvaneDescribeFunction)(KorvaneEmitType emitType, KorvaneEmitControl emitControl, void* context);

#define KORVANE_DESCRIBE_SYMBOL "korvane_lv2_describe"

/* The editor's LV2 UI, shared by every plug-in type of the bundle. */
#define KORVANE_EDITOR_URI "urn:quazar:korvane2:editor"

#ifdef __cplusplus
}
#endif
