// The gear's pictures: the cabinet panel's strips (cabinet models seen from
// the front, microphones, and where the microphone stands before the
// speaker), the wah pedal and the routing plates.
#pragma once

#include "skin/compiler/SkinDraw_SKIN.h"

namespace korvane_skin {

// Frame k is cabinet model k (0..25): speakers by count and size behind
// the grille, open-back combos with their control strip, closed boxes with
// corners, the bass cabinets' horn, the rotating speakers' louvred wooden
// cabinet and the D.I. box. Frames from 26 on repeat the models.
void paintCabinetModel(SkinFrame& f, SkinPalette& p);
// Frames 0-4 the five standard microphones, 5-7 the bass cabinets' dynamic
// 7, dynamic 20 and condenser 47, 8 the small condenser 460, 9 no microphone.
void paintMicrophone(SkinFrame& f, SkinPalette& p);
// Frames 0-4 the microphone on axis, off axis, at the edge, far and behind
// the speaker; 5 before a horn; 6 no microphone. Seen from the side.
void paintMicPosition(SkinFrame& f, SkinPalette& p);
// A wah pedal from above: body in face, rubber treadle in rim.
void paintWahPedal(SkinFrame& f, SkinPalette& p);
// A routing plate showing a split (dir=split) or a mix (dir=mix) in mark on face.
void paintRoutingPlate(SkinFrame& f, SkinPalette& p);

} // namespace korvane_skin
