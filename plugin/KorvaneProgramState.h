/* The plug-in's own extension (extension_data) through which a host learns
   what its MIDI program changes did. A program change loads a preset on a
   thread of the plug-in's own, after the block that carried it: a host that
   renders offline sends it, runs silent blocks until the count of program
   changes carried out moves, and then tells from the count of those that
   loaded a preset whether the program held one (an empty slot, an empty
   bank place or no bank loads nothing). Plain C, so that a host needs
   nothing of the plug-in but this header. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORVANE_PROGRAM_STATE_URI "urn:quazar:korvane2:program-state"
/* Answered with the same interface by a bundle whose interface holds
   getWorkInProgress: a host that calls it asks for this URI, since an
   older bundle's interface ends before it. */
#define KORVANE_PROGRAM_STATE_WORK_URI "urn:quazar:korvane2:program-state#work-in-progress"

typedef struct {
    /* The program changes (and bank selects) the instance has carried out
       since it was made, and how many of them loaded a preset; both counts
       only grow. 0 (and both 0) when the instance has no preset manager, 1
       otherwise. Any thread but the audio thread. */
    int32_t (*getProgramChanges)(void* instance, uint32_t* done, uint32_t* loaded);
    /* The name (UTF-8, cut to capacity - 1 bytes, NUL-terminated) of the
       preset a program change to program would load now: the selected
       bank's slot, as the user typed it (no control character, no blank at
       either end). 0 (and an empty name) for an empty slot or none. Not
       while the preset manager edits its banks; never the audio thread. */
    int32_t (*getPresetName)(void* instance, uint32_t program, char* name, uint32_t capacity);
    /* 1 when the bank list holds a bank at MIDI bank number bank (counted
       from 0, what a bank select to it selects), 0 for an empty place of the
       list, a number past its end or no preset manager. Not while the
       preset manager edits its banks; never the audio thread. */
    int32_t (*hasBank)(void* instance, uint32_t bank);
    /* 1 while work that the instance's own threads do for a request is not
       finished: a program change (or bank select) queued or being carried
       out, a preset search running, foot-controller input read but not yet
       handled (its event not yet taken by a block, its lights not yet
       updated), the rack's background work for a tape deck pending (a
       stopped recording's take to open, a take's file to make or finish),
       a tape deck's playback waiting for its first buffers after a seek
       (a take opened, a locate, a rewind, PLAY restarting a take played
       to its end); else 0. A host that must meet that work done (a test host
       before its next step) runs blocks and waits while it answers 1: the
       answer covers a request once the block that carried it has returned,
       or the editor's call that made it. Any thread but the audio thread;
       ask for it through KORVANE_PROGRAM_STATE_WORK_URI. */
    int32_t (*getWorkInProgress)(void* instance);
} KorvaneProgramStateInterface;

#ifdef __cplusplus
}
#endif
