// The ways a caller blocks the rack, and which locks each takes:
//
// | mode                | undo lock | rack lock | used for                                  |
// | 0 eRackReadAccess   | -         | read      | host automation refresh, compile suppression |
// | 1 eRackStructureEdit| yes, first| write     | insert, append, move, remove, load rack   |
// | 2 eRackAudioAccess  | -         | -         | audio thread, live audio data look-ups    |
// | 3 eRackParameterEdit| yes       | -         | parameter edits, hi-res switch            |
// | 4 eRackSwap         | -         | -         | the swap of call lists                    |
// | 5 eRackViewAccess   | -         | read      | drawing and drag and drop of the rack view |
// | 6 eRackControlEdit  | yes, first| read      | learning controls, modulation connections |
// | 7 eRackExclusiveEdit| yes, first| write     | same effect as 1                          |
//
// Any value above 7 takes nothing.
#pragma once

#include <cstdint>

namespace QZ::VANE {

enum eRackBlockingModes : int32_t {
    eRackReadAccess = 0,
    eRackStructureEdit = 1,
    eRackAudioAccess = 2,
    eRackParameterEdit = 3,
    eRackSwap = 4,
    eRackViewAccess = 5,
    eRackControlEdit = 6,
    eRackExclusiveEdit = 7,
};

} // namespace QZ::VANE
