// The effect panels' tables: form, header control IDs and parameter bindings
// of every view. Written by tools/effects-skin/make-effects-skin.py --tables
// from the data that also lays out the skin's forms: edit the script, not this
// file.
#include "src/components/Framework/EffectPanelTables_COMP.h"

namespace QZ::VANE::COMP {

namespace {

// Each row ties one control of the form to a parameter: the control's ID on that form, the
// parameter's name, and the kind of control. IDs belong to a single form, so the same parameter
// may have another ID in the next view, and the same ID may stand for something else there. An ID
// bound here must also stay clear of the header IDs that kTypes gives the same view; this form has
// 23, 20, 1, 3, 9 and 24 taken.
constexpr PanelBinding kVolumePedalMid[] = {
    {12, "Pedal", ePanelControl::eKnob},
    {7, "Volume", ePanelControl::eKnob},
};
// Pedal sits at 15 here and at 12 on the mid form, while Volume keeps 7 on both. A row copied from
// one view to the other therefore needs its ID checked.
constexpr PanelBinding kVolumePedalBig[] = {
    {15, "Pedal", ePanelControl::eKnob},
    {7, "Volume", ePanelControl::eKnob},
    {13, "Min Volume", ePanelControl::eKnob},
    {11, "Half Volume", ePanelControl::eKnob},
};
// The Limiter has no big view, so each parameter that is to be reachable from a panel must be
// bound here. Lamp 42 is bound as a lamp and is separate from the on/off switch, 78 on this form.
constexpr PanelBinding kLimiterMid[] = {
    {57, "Limit", ePanelControl::eKnob},
    {56, "Release Time", ePanelControl::eKnob},
    {42, "Lamp", ePanelControl::eLamp},
    {58, "Hold Time", ePanelControl::eKnob},
    {71, "Volume", ePanelControl::eKnob},
};
// The lamp bound to Gate is control 84, right beside the on/off switch 85 in the header fields.
// Mixing up the two neighbours would bind the lamp row to the switch. There is no big view to hold
// further rows.
constexpr PanelBinding kNoiseGateMid[] = {
    {4, "Threshold", ePanelControl::eKnob},
    {7, "Hold Time", ePanelControl::eKnob},
    {84, "Gate", ePanelControl::eLamp},
    {11, "Attack", ePanelControl::eKnob},
    {13, "Release", ePanelControl::eKnob},
    {107, "Learn", ePanelControl::eSwitch},
};
// The big view repeats both rows with the same IDs, so a change to either one has to be made in
// both tables.
constexpr PanelBinding kNoiseReductionMid[] = {
    {4, "Threshold", ePanelControl::eKnob},
    {107, "Learn", ePanelControl::eSwitch},
};
// The two added knobs, 22 and 24, lie on either side of the preset name edit, which is 23 on this
// form. That leaves no free number between them.
constexpr PanelBinding kNoiseReductionBig[] = {
    {4, "Threshold", ePanelControl::eKnob},
    {107, "Learn", ePanelControl::eSwitch},
    {22, "Release", ePanelControl::eKnob},
    {24, "DeHiss", ePanelControl::eKnob},
};
// Volume and Sustain keep IDs 8 and 10 on the big form, which adds the remaining knobs.
constexpr PanelBinding kCompPedalMid[] = {
    {8, "Volume", ePanelControl::eKnob},
    {10, "Sustain", ePanelControl::eKnob},
};
// The IDs do not follow the order of the rows: Attack is 17, Release 14 and Threshold 19. Take
// each number from the form rather than counting on from the row above.
constexpr PanelBinding kCompPedalBig[] = {
    {8, "Volume", ePanelControl::eKnob},
    {10, "Sustain", ePanelControl::eKnob},
    {17, "Attack", ePanelControl::eKnob},
    {14, "Release", ePanelControl::eKnob},
    {19, "Threshold", ePanelControl::eKnob},
};
// All six rows come back in the big view under the same IDs. The on/off switch does not: it is 70
// here and 79 there.
constexpr PanelBinding kTubeCompressorMid[] = {
    {16, "Input Volume", ePanelControl::eKnob},
    {7, "Threshold", ePanelControl::eKnob},
    {10, "Ratio", ePanelControl::eKnob},
    {11, "Attack", ePanelControl::eKnob},
    {13, "Release", ePanelControl::eKnob},
    {14, "Output Volume", ePanelControl::eKnob},
};
// Adds Saturation, Knee and Dynamic at 40, 42 and 44 to the six mid knobs. The new rows are placed
// among the old ones, so the position of a row differs between the views: Threshold is the second
// row in the mid table and the third here. Match rows by name or ID, not by index.
constexpr PanelBinding kTubeCompressorBig[] = {
    {40, "Saturation", ePanelControl::eKnob},
    {16, "Input Volume", ePanelControl::eKnob},
    {7, "Threshold", ePanelControl::eKnob},
    {10, "Ratio", ePanelControl::eKnob},
    {42, "Knee", ePanelControl::eKnob},
    {44, "Dynamic", ePanelControl::eKnob},
    {11, "Attack", ePanelControl::eKnob},
    {13, "Release", ePanelControl::eKnob},
    {14, "Output Volume", ePanelControl::eKnob},
};
// A panel built on EQPanel looks up its curve control under ID 41 by itself, after the table's
// controls are registered. The curve therefore needs no row, and 41 should not be given to a
// parameter in an equaliser's table.
constexpr PanelBinding kEQ_ShelfMid[] = {
    {92, "Volume", ePanelControl::eKnob},
};
// The two bands number their knobs in opposite order: the low band has frequency 102 and gain 103,
// the high band gain 104 and frequency 105. Swapping the last two to make them look regular would
// cross the high band's knobs.
constexpr PanelBinding kEQ_ShelfBig[] = {
    {102, "Lo Freq", ePanelControl::eKnob},
    {103, "Lo Gain", ePanelControl::eKnob},
    {105, "Hi Freq", ePanelControl::eKnob},
    {104, "Hi Gain", ePanelControl::eKnob},
    {92, "Volume", ePanelControl::eKnob},
};
// Slope and Mode are bound as knobs like the two continuous-sounding names above them, not as
// switches. The four IDs run from 53 to 56, and the on/off switch of this form is 49. No big view
// exists for this type.
constexpr PanelBinding kProFilterMid[] = {
    {53, "Frequency", ePanelControl::eKnob},
    {54, "Resonance", ePanelControl::eKnob},
    {55, "Slope", ePanelControl::eKnob},
    {56, "Mode", ePanelControl::eKnob},
};
// Volume has ID 92 in both views of this equaliser, as it has in the shelf and graphic ones, but
// the on/off switch moves from 95 on the mid form to 55 on the big form.
constexpr PanelBinding kEQ_ParamMid[] = {
    {92, "Volume", ePanelControl::eKnob},
};
// Frequency and gain use the numbers of the shelf equaliser's big form, including the reversed
// pair in the second band: gain 104, frequency 105. The Q knobs follow at 106 and 107, so band 1
// is 102, 103, 106 and band 2 is 105, 104, 107.
constexpr PanelBinding kEQ_ParamBig[] = {
    {102, "Freq 1", ePanelControl::eKnob},
    {103, "Gain 1", ePanelControl::eKnob},
    {106, "Q 1", ePanelControl::eKnob},
    {105, "Freq 2", ePanelControl::eKnob},
    {104, "Gain 2", ePanelControl::eKnob},
    {107, "Q 2", ePanelControl::eKnob},
    {92, "Volume", ePanelControl::eKnob},
};
// As in the other equaliser mid views, Volume is the single bound parameter; the remaining knobs
// are bound in the big view.
constexpr PanelBinding kEQ_GraphicMid[] = {
    {92, "Volume", ePanelControl::eKnob},
};
// These IDs overlap those of the shelf and parametric big forms but carry other parameters: 102 is
// Gain Range here and a frequency there, 103 is Min Freq here and a gain there. Rows cannot be
// carried over between the equalisers by number.
constexpr PanelBinding kEQ_GraphicBig[] = {
    {103, "Min Freq", ePanelControl::eKnob},
    {104, "Max Freq", ePanelControl::eKnob},
    {102, "Gain Range", ePanelControl::eKnob},
    {92, "Volume", ePanelControl::eKnob},
};
// Pedal is 10 on this form but 22 on the big one, where 10 is not bound at all.
constexpr PanelBinding kWahMid[] = {
    {10, "Pedal", ePanelControl::eKnob},
};
// Besides Pedal, Filter and Dry, the rows form a grid of Pitch, Res and Level at the Min, Mid and
// Max positions. The numbering is not regular across it: Res runs 42, 46, 50, but Level runs 43,
// 51, 47, so its Mid knob has a higher ID than its Max knob. Computing an ID from its place in the
// grid would swap those two.
constexpr PanelBinding kWahBig[] = {
    {22, "Pedal", ePanelControl::eKnob},
    {13, "Filter", ePanelControl::eKnob},
    {11, "Dry", ePanelControl::eKnob},
    {14, "Pitch Min", ePanelControl::eKnob},
    {15, "Pitch Mid", ePanelControl::eKnob},
    {17, "Pitch Max", ePanelControl::eKnob},
    {42, "Res Min", ePanelControl::eKnob},
    {46, "Res Mid", ePanelControl::eKnob},
    {50, "Res Max", ePanelControl::eKnob},
    {43, "Level Min", ePanelControl::eKnob},
    {51, "Level Mid", ePanelControl::eKnob},
    {47, "Level Max", ePanelControl::eKnob},
};
// Holds the same single row as the Wahwah Pedal's mid view but belongs to the entry named Cry Wah,
// which has no big view. Its form is a different one, so the two tables can change independently.
constexpr PanelBinding kCryBabyMid[] = {
    {10, "Pedal", ePanelControl::eKnob},
};
// ID 10 is valid for this form alone; the big view binds Mouth to 20, which on this form is the
// preset menu.
constexpr PanelBinding kTalkWahMid[] = {
    {10, "Mouth", ePanelControl::eKnob},
};
// Mouth can use 20 because the preset menu of this form is 24. That number is in turn the on/off
// switch of the mid form, and here the switch is 31. Header IDs and bindings have to be changed
// together for this reason.
constexpr PanelBinding kTalkWahBig[] = {
    {20, "Mouth", ePanelControl::eKnob},
    {11, "Size", ePanelControl::eKnob},
    {13, "Volume", ePanelControl::eKnob},
    {15, "Bright", ePanelControl::eSwitch},
};
// Up/Down is the one switch among the rows; Mode is bound as a knob. Its ID 79 directly follows
// the on/off switch, 78 on this form.
constexpr PanelBinding kAutoFilterMid[] = {
    {8, "Sens", ePanelControl::eKnob},
    {79, "Up/Down", ePanelControl::eSwitch},
    {10, "Range", ePanelControl::eKnob},
    {12, "Resonance", ePanelControl::eKnob},
    {13, "Mode", ePanelControl::eKnob},
};
// The first five rows equal the mid table, IDs included, and four knobs follow. Up/Down stays at
// 79 although the on/off switch moves from 78 to 47, so the two are no longer neighbours here.
constexpr PanelBinding kAutoFilterBig[] = {
    {8, "Sens", ePanelControl::eKnob},
    {79, "Up/Down", ePanelControl::eSwitch},
    {10, "Range", ePanelControl::eKnob},
    {12, "Resonance", ePanelControl::eKnob},
    {13, "Mode", ePanelControl::eKnob},
    {17, "Attack", ePanelControl::eKnob},
    {14, "Release", ePanelControl::eKnob},
    {19, "Offset", ePanelControl::eKnob},
    {18, "Wet", ePanelControl::eKnob},
};
// TempoSync is written as one word for this effect, whereas the ensemble and delay tables write it
// as two. Keep the spelling of the effect at hand when copying a row.
constexpr PanelBinding kTremoloMid[] = {
    {4, "Intensity", ePanelControl::eKnob},
    {7, "Rate", ePanelControl::eKnob},
    {10, "Lamp", ePanelControl::eLamp},
    {41, "TempoSync", ePanelControl::eSwitch},
    {46, "Pan", ePanelControl::eSwitch},
};
// The lamp moves from 10 on the mid form to 25 here; the other four mid rows keep their IDs. Among
// the new knobs Up is 55 and Down 54, the reverse of their order in the table.
constexpr PanelBinding kTremoloBig[] = {
    {4, "Intensity", ePanelControl::eKnob},
    {7, "Rate", ePanelControl::eKnob},
    {25, "Lamp", ePanelControl::eLamp},
    {41, "TempoSync", ePanelControl::eSwitch},
    {46, "Pan", ePanelControl::eSwitch},
    {53, "Width", ePanelControl::eKnob},
    {55, "Up", ePanelControl::eKnob},
    {54, "Down", ePanelControl::eKnob},
};
// Three numbers of this form are used differently on the big one: 31 is the preset name edit here
// and Stereo there, 47 the on/off switch here and Tempo Sync there, and Mode is 10 here but 12
// there.
constexpr PanelBinding kEnsembleMid[] = {
    {7, "Volume", ePanelControl::eKnob},
    {10, "Mode", ePanelControl::eSwitch},
    {11, "Chorus Intens", ePanelControl::eKnob},
    {13, "Vibrato Depth", ePanelControl::eKnob},
    {14, "Vibrato Rate", ePanelControl::eKnob},
    {63, "Lamp", ePanelControl::eLamp},
};
// Stereo and Tempo Sync take 31 and 47, the numbers of the name edit and the on/off switch on the
// mid form. The header of this form therefore uses 30 and 48 for those two. Vibrato Rate also
// moves, from 14 to 16, while Chorus Intens, Vibrato Depth, Volume and the lamp stay where they
// were.
constexpr PanelBinding kEnsembleBig[] = {
    {7, "Volume", ePanelControl::eKnob},
    {12, "Mode", ePanelControl::eSwitch},
    {11, "Chorus Intens", ePanelControl::eKnob},
    {13, "Vibrato Depth", ePanelControl::eKnob},
    {16, "Vibrato Rate", ePanelControl::eKnob},
    {63, "Lamp", ePanelControl::eLamp},
    {20, "Bass", ePanelControl::eKnob},
    {22, "Mid", ePanelControl::eKnob},
    {25, "Treble", ePanelControl::eKnob},
    {15, "Wet", ePanelControl::eKnob},
    {21, "Delay", ePanelControl::eKnob},
    {47, "Tempo Sync", ePanelControl::eSwitch},
    {31, "Stereo", ePanelControl::eKnob},
};
// The lamp is 42 here and 43 on the big form; the other four rows have the same ID in both views.
constexpr PanelBinding kFlangerTCMid[] = {
    {7, "Rate", ePanelControl::eKnob},
    {10, "Intensity", ePanelControl::eKnob},
    {14, "Width", ePanelControl::eKnob},
    {42, "Lamp", ePanelControl::eLamp},
    {26, "Mode", ePanelControl::eKnob},
};
// Sync and Stereo are 46 and 45, just below the on/off switch, which is 47 in both views. Stereo
// is a switch for this effect, while the ensemble and the studio reverb bind a parameter of that
// name to a knob.
constexpr PanelBinding kFlangerTCBig[] = {
    {7, "Rate", ePanelControl::eKnob},
    {10, "Intensity", ePanelControl::eKnob},
    {14, "Width", ePanelControl::eKnob},
    {43, "Lamp", ePanelControl::eLamp},
    {26, "Mode", ePanelControl::eKnob},
    {46, "Sync", ePanelControl::eSwitch},
    {45, "Stereo", ePanelControl::eSwitch},
};
// On this effect's mid and big forms 9 is the preset menu and 53 the delete switch, while in many
// other entries 9 is the delete switch. A row given ID 9 here would clash with the menu.
constexpr PanelBinding kPhaserBTMid[] = {
    {7, "Rate", ePanelControl::eKnob},
    {20, "Color", ePanelControl::eKnob},
    {21, "Sync", ePanelControl::eSwitch},
    {10, "Lamp", ePanelControl::eLamp},
};
// ID 20 changes its meaning between the views: it is Color on the mid form and Sync here, where
// Color has moved to 51. Using the mid IDs on this form would tie the Color knob's row to the Sync
// switch. Rate 7 and the lamp 10 are common to both views.
constexpr PanelBinding kPhaserBTBig[] = {
    {7, "Rate", ePanelControl::eKnob},
    {51, "Color", ePanelControl::eKnob},
    {20, "Sync", ePanelControl::eSwitch},
    {10, "Lamp", ePanelControl::eLamp},
    {5, "Notches", ePanelControl::eKnob},
    {87, "Color Strength", ePanelControl::eKnob},
    {64, "Invert", ePanelControl::eSwitch},
    {11, "Sweep Min", ePanelControl::eKnob},
    {12, "Sweep Max", ePanelControl::eKnob},
    {13, "Rotate", ePanelControl::eKnob},
    {14, "Wet", ePanelControl::eKnob},
};
// The header of this form departs from the usual numbers: 42 leads to the small view, 31 to the
// big view, 32 deletes and 37 switches on and off. The five knobs stay below all of these.
constexpr PanelBinding kRotatorMid[] = {
    {7, "Speed", ePanelControl::eKnob},
    {12, "Balance", ePanelControl::eKnob},
    {4, "Pan", ePanelControl::eKnob},
    {13, "Distance", ePanelControl::eKnob},
    {14, "Wet", ePanelControl::eKnob},
};
// The horn and bass groups count downwards: Treble uses 39 to 36, Bass uses 34, 33, 31 and 30. The
// gap at 32 is the delete switch. Treble Accel and Bass Accel take 37 and 31, which on the mid
// form are the on/off switch and the button to the big view; this form has its on/off switch at 40
// and needs no button to itself.
constexpr PanelBinding kRotatorBig[] = {
    {7, "Speed", ePanelControl::eKnob},
    {12, "Balance", ePanelControl::eKnob},
    {4, "Pan", ePanelControl::eKnob},
    {13, "Distance", ePanelControl::eKnob},
    {39, "Treble Slow", ePanelControl::eKnob},
    {38, "Treble Fast", ePanelControl::eKnob},
    {37, "Treble Accel", ePanelControl::eKnob},
    {36, "Treble Spread", ePanelControl::eKnob},
    {34, "Bass Slow", ePanelControl::eKnob},
    {33, "Bass Fast", ePanelControl::eKnob},
    {31, "Bass Accel", ePanelControl::eKnob},
    {30, "Bass Spread", ePanelControl::eKnob},
    {47, "Cabinet Tone", ePanelControl::eKnob},
    {14, "Wet", ePanelControl::eKnob},
};
// Direct and both octave knobs have the same IDs in the big view, which adds a filter pair for
// each octave number.
constexpr PanelBinding kVodovivMid[] = {
    {7, "Direct", ePanelControl::eKnob},
    {4, "Octave 1", ePanelControl::eKnob},
    {10, "Octave 2", ePanelControl::eKnob},
};
// Cutoff and Resonance are numbered the other way round in the two pairs: pair 1 has cutoff 16 and
// resonance 14, pair 2 has cutoff 17 and resonance 18. The on/off switch is 56 here and 51 on the
// mid form.
constexpr PanelBinding kVodovivBig[] = {
    {7, "Direct", ePanelControl::eKnob},
    {4, "Octave 1", ePanelControl::eKnob},
    {10, "Octave 2", ePanelControl::eKnob},
    {16, "Cutoff 1", ePanelControl::eKnob},
    {14, "Resonance 1", ePanelControl::eKnob},
    {17, "Cutoff 2", ePanelControl::eKnob},
    {18, "Resonance 2", ePanelControl::eKnob},
};
// Used by the entry named Pitch Pedal. Both rows keep their IDs in the big view.
constexpr PanelBinding kDizuvaMid[] = {
    {12, "Wet", ePanelControl::eKnob},
    {10, "Pedal", ePanelControl::eKnob},
};
// The minimum and maximum knobs are not numbered as neighbouring pairs throughout: Shift uses 13
// and 17, Detune uses 14 and 15. Reading the IDs in rising order would put both Detune knobs
// between the two Shift knobs.
constexpr PanelBinding kDizuvaBig[] = {
    {12, "Wet", ePanelControl::eKnob},
    {10, "Pedal", ePanelControl::eKnob},
    {51, "Delay", ePanelControl::eKnob},
    {13, "Min Shift", ePanelControl::eKnob},
    {17, "Max Shift", ePanelControl::eKnob},
    {14, "Min Detune", ePanelControl::eKnob},
    {15, "Max Detune", ePanelControl::eKnob},
    {43, "Feedback", ePanelControl::eKnob},
};
// The on/off switch of this form is 47, a number the big form gives to Invert. All five rows here
// reappear there unchanged.
constexpr PanelBinding kElectricLadyMid[] = {
    {7, "Color", ePanelControl::eKnob},
    {11, "Depth", ePanelControl::eKnob},
    {13, "Rate", ePanelControl::eKnob},
    {12, "Static", ePanelControl::eSwitch},
    {63, "LED", ePanelControl::eLamp},
};
// Because Invert takes 47, the on/off switch of this form is 48 instead of the mid form's 47.
// Moving either one means checking the other in kTypes.
constexpr PanelBinding kElectricLadyBig[] = {
    {7, "Color", ePanelControl::eKnob},
    {11, "Depth", ePanelControl::eKnob},
    {13, "Rate", ePanelControl::eKnob},
    {12, "Static", ePanelControl::eSwitch},
    {63, "LED", ePanelControl::eLamp},
    {14, "Sync", ePanelControl::eSwitch},
    {47, "Invert", ePanelControl::eSwitch},
    {15, "Rotate", ePanelControl::eKnob},
    {20, "Dry Wet", ePanelControl::eKnob},
};
// Used by the entry named Vizoda Rive. Depth is 23 here and in the big view, not 11 as on the
// Electric Lady forms.
constexpr PanelBinding kOrangePhaserMid[] = {
    {13, "Rate", ePanelControl::eKnob},
    {7, "Color", ePanelControl::eKnob},
    {23, "Depth", ePanelControl::eKnob},
    {63, "LED", ePanelControl::eLamp},
};
// Sync, Invert, Rotate and Dry Wet have the numbers of the Electric Lady's big form, but 11 is
// Notches here and Depth there, and 13 is Rate on both. Invert at 47 again puts the on/off switch
// at 48.
constexpr PanelBinding kOrangePhaserBig[] = {
    {13, "Rate", ePanelControl::eKnob},
    {7, "Color", ePanelControl::eKnob},
    {11, "Notches", ePanelControl::eKnob},
    {63, "LED", ePanelControl::eLamp},
    {14, "Sync", ePanelControl::eSwitch},
    {47, "Invert", ePanelControl::eSwitch},
    {15, "Rotate", ePanelControl::eKnob},
    {20, "Dry Wet", ePanelControl::eKnob},
    {23, "Depth", ePanelControl::eKnob},
    {22, "Frequency", ePanelControl::eKnob},
};
// The mid and big tables of this effect hold the same twelve rows in the same order, so the two
// views differ in their form and not in the parameters they offer. An edit to one table belongs in
// the other as well. The IDs run from 56 to 68 with 59 left out.
constexpr PanelBinding kPicoSynthMid[] = {
    {58, "Trig", ePanelControl::eKnob},
    {60, "SubOctave", ePanelControl::eKnob},
    {61, "Dry", ePanelControl::eKnob},
    {62, "Octave", ePanelControl::eKnob},
    {63, "Square", ePanelControl::eKnob},
    {64, "Delay", ePanelControl::eKnob},
    {65, "Resonance", ePanelControl::eKnob},
    {66, "StartFrequency", ePanelControl::eKnob},
    {67, "StopFrequency", ePanelControl::eKnob},
    {68, "Rate", ePanelControl::eKnob},
    {56, "Threshold", ePanelControl::eKnob},
    {57, "Bass", ePanelControl::eKnob},
};
// Kept as an array of its own because the big view has its own form, 465 against 466 for the mid
// view, even though the IDs agree today. The name edit, preset menu and on/off switch also share
// their numbers across both views.
constexpr PanelBinding kPicoSynthBig[] = {
    {58, "Trig", ePanelControl::eKnob},
    {60, "SubOctave", ePanelControl::eKnob},
    {61, "Dry", ePanelControl::eKnob},
    {62, "Octave", ePanelControl::eKnob},
    {63, "Square", ePanelControl::eKnob},
    {64, "Delay", ePanelControl::eKnob},
    {65, "Resonance", ePanelControl::eKnob},
    {66, "StartFrequency", ePanelControl::eKnob},
    {67, "StopFrequency", ePanelControl::eKnob},
    {68, "Rate", ePanelControl::eKnob},
    {56, "Threshold", ePanelControl::eKnob},
    {57, "Bass", ePanelControl::eKnob},
};
// None of these seven parameters keeps its ID in the big view: Delay Time goes from 11 to 37, for
// example, and Input Mute from 112 to 117. Time Tap has to avoid 3 on this form, since that is the
// button to the big view.
constexpr PanelBinding kQM5DelayMid[] = {
    {11, "Delay Time", ePanelControl::eKnob},
    {10, "Wet", ePanelControl::eKnob},
    {13, "Feedback", ePanelControl::eKnob},
    {16, "Modulation Rate", ePanelControl::eKnob},
    {41, "Modulation Depth", ePanelControl::eKnob},
    {4, "Time Tap", ePanelControl::eSwitch},
    {112, "Input Mute", ePanelControl::eSwitch},
};
// Time Tap can take 3 here because a big form has no button to a bigger view. Invert, Delay Sync
// and Tempo Sync fill 47 to 49, so the on/off switch, 47 on the mid form, is 50 on this one. Every
// mid parameter is bound again under a new number.
constexpr PanelBinding kQM5DelayBig[] = {
    {37, "Delay Time", ePanelControl::eKnob},
    {12, "Wet", ePanelControl::eKnob},
    {19, "Feedback", ePanelControl::eKnob},
    {14, "Diffusion", ePanelControl::eKnob},
    {17, "Bass", ePanelControl::eKnob},
    {15, "Treble", ePanelControl::eKnob},
    {35, "Modulation Rate", ePanelControl::eKnob},
    {52, "Modulation Depth", ePanelControl::eKnob},
    {49, "Tempo Sync", ePanelControl::eSwitch},
    {47, "Invert", ePanelControl::eSwitch},
    {48, "Delay Sync", ePanelControl::eSwitch},
    {3, "Time Tap", ePanelControl::eSwitch},
    {117, "Input Mute", ePanelControl::eSwitch},
};
// Input Mute is 91 on this form. The big form uses 91 for Sync and has Input Mute at 93, so this
// is the one row that must not be copied there by number.
constexpr PanelBinding kDidavuRiredudMid[] = {
    {21, "Wet", ePanelControl::eKnob},
    {26, "Delay Time", ePanelControl::eKnob},
    {31, "Detune", ePanelControl::eKnob},
    {87, "Feedback", ePanelControl::eKnob},
    {79, "Reverse", ePanelControl::eSwitch},
    {88, "Time Tap", ePanelControl::eSwitch},
    {91, "Input Mute", ePanelControl::eSwitch},
};
// Six mid rows return unchanged, but 91 now belongs to Sync and Input Mute has moved to 93. With
// the mid number left in place, the Input Mute row would name the Sync switch. The stereo switches
// take 89 and 90, between Time Tap and Sync.
constexpr PanelBinding kDidavuRiredudBig[] = {
    {21, "Wet", ePanelControl::eKnob},
    {26, "Delay Time", ePanelControl::eKnob},
    {31, "Detune", ePanelControl::eKnob},
    {87, "Feedback", ePanelControl::eKnob},
    {42, "Stereo Time", ePanelControl::eKnob},
    {43, "Cross Feedback", ePanelControl::eKnob},
    {44, "Pitch", ePanelControl::eKnob},
    {79, "Reverse", ePanelControl::eSwitch},
    {88, "Time Tap", ePanelControl::eSwitch},
    {89, "Stereo Reverse", ePanelControl::eSwitch},
    {90, "Stereo Detune", ePanelControl::eSwitch},
    {91, "Sync", ePanelControl::eSwitch},
    {93, "Input Mute", ePanelControl::eSwitch},
};
// Input Mute is 112 here and 117 on the big form, the same two numbers as in the delay and studio
// reverb tables.
constexpr PanelBinding kSpringReverbMid[] = {
    {11, "Reverb Time", ePanelControl::eKnob},
    {10, "Wet", ePanelControl::eKnob},
    {17, "Bass", ePanelControl::eKnob},
    {112, "Input Mute", ePanelControl::eSwitch},
};
// Low Damping is 54 and High Damping 53, so the lower number belongs to the high end. Both views
// share their header numbers: name edit 40, preset menu 39, delete 32 and on/off 33, with 42
// leading one view down.
constexpr PanelBinding kSpringReverbBig[] = {
    {11, "Reverb Time", ePanelControl::eKnob},
    {10, "Wet", ePanelControl::eKnob},
    {52, "Spring Length", ePanelControl::eKnob},
    {17, "Bass", ePanelControl::eKnob},
    {54, "Low Damping", ePanelControl::eKnob},
    {53, "High Damping", ePanelControl::eKnob},
    {117, "Input Mute", ePanelControl::eSwitch},
};
// Bright, Wet and Room Size keep their IDs in the big view; Input Mute changes from 112 to 117.
constexpr PanelBinding kStudioReverbMid[] = {
    {16, "Bright", ePanelControl::eKnob},
    {15, "Wet", ePanelControl::eKnob},
    {13, "Room Size", ePanelControl::eKnob},
    {112, "Input Mute", ePanelControl::eSwitch},
};
// Bright is at 16 and Treble at 14, two separate parameters with separate knobs. Pre-Delay and
// Stereo are 31 and 30, numbers that are free because this form has its name edit at 23 and its
// preset menu at 21.
constexpr PanelBinding kStudioReverbBig[] = {
    {31, "Pre-Delay", ePanelControl::eKnob},
    {15, "Wet", ePanelControl::eKnob},
    {13, "Room Size", ePanelControl::eKnob},
    {16, "Bright", ePanelControl::eKnob},
    {14, "Treble", ePanelControl::eKnob},
    {30, "Stereo", ePanelControl::eKnob},
    {117, "Input Mute", ePanelControl::eSwitch},
};

// Each entry holds a name, a number that no other entry repeats, and three tables in the order
// small, mid, big. That order matters, since the tables carry no label of their own. Small views
// have no bindings and no preset controls. A big table with form 0 and nothing else, as for the
// Limiter, means there is no such view. Header fields left out take their defaults, and those
// given must follow the order of declaration, as designated initialisers require. The first three
// entries with onOffLamp use it in the small view in place of onOffSwitch.
const EffectPanelType kTypes[] = {
    {"Volume Pedal", 14000,
     {PanelTable{.formID = 68, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = {}},
      PanelTable{.formID = 67, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = kVolumePedalMid},
      PanelTable{.formID = 66, .presetNameEdit = 32, .presetMenu = 31, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 33, .bindings = kVolumePedalBig}}},
    {"Limiter", 18000,
     {PanelTable{.formID = 102, .toMid = 3, .deleteSwitch = 9, .onOffLamp = 36, .bindings = {}},
      PanelTable{.formID = 193, .presetNameEdit = 39, .presetMenu = 20, .toSmall = 1, .deleteSwitch = 9, .onOffSwitch = 78, .bindings = kLimiterMid},
      PanelTable{.formID = 0, .bindings = {}}}},
    {"Noise Gate", 19000,
     {PanelTable{.formID = 107, .toMid = 3, .deleteSwitch = 9, .onOffLamp = 37, .bindings = {}},
      PanelTable{.formID = 106, .presetNameEdit = 23, .presetMenu = 21, .toSmall = 1, .deleteSwitch = 9, .onOffSwitch = 85, .bindings = kNoiseGateMid},
      PanelTable{.formID = 0, .bindings = {}}}},
    {"Noise Reduction", 67000,
     {PanelTable{.formID = 245, .toMid = 3, .deleteSwitch = 9, .onOffLamp = 37, .bindings = {}},
      PanelTable{.formID = 244, .presetNameEdit = 23, .presetMenu = 21, .toSmall = 1, .toBig = 6, .deleteSwitch = 9, .onOffSwitch = 85, .bindings = kNoiseReductionMid},
      PanelTable{.formID = 275, .presetNameEdit = 23, .presetMenu = 21, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 85, .bindings = kNoiseReductionBig}}},
    {"Stomp Compressor", 48000,
     {PanelTable{.formID = 331, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 330, .presetNameEdit = 39, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 78, .bindings = kCompPedalMid},
      PanelTable{.formID = 325, .presetNameEdit = 40, .presetMenu = 20, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kCompPedalBig}}},
    {"Tube Compressor", 24000,
     {PanelTable{.formID = 152, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = {}},
      PanelTable{.formID = 58, .presetNameEdit = 23, .presetMenu = 21, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 70, .bindings = kTubeCompressorMid},
      PanelTable{.formID = 151, .presetNameEdit = 23, .presetMenu = 21, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 79, .bindings = kTubeCompressorBig}}},
    {"Shelf EQ", 25000,
     {PanelTable{.formID = 155, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 156, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 95, .bindings = kEQ_ShelfMid},
      PanelTable{.formID = 256, .presetNameEdit = 23, .presetMenu = 20, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 55, .bindings = kEQ_ShelfBig}}},
    {"ProFilter", 64000,
     {PanelTable{.formID = 412, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 37, .bindings = {}},
      PanelTable{.formID = 411, .presetNameEdit = 31, .presetMenu = 16, .toSmall = 1, .deleteSwitch = 9, .onOffSwitch = 49, .bindings = kProFilterMid},
      PanelTable{.formID = 0, .bindings = {}}}},
    {"Param EQ", 26000,
     {PanelTable{.formID = 160, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 159, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 95, .bindings = kEQ_ParamMid},
      PanelTable{.formID = 163, .presetNameEdit = 23, .presetMenu = 20, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 55, .bindings = kEQ_ParamBig}}},
    {"Graphic EQ", 32000,
     {PanelTable{.formID = 197, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 196, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 95, .bindings = kEQ_GraphicMid},
      PanelTable{.formID = 237, .presetNameEdit = 23, .presetMenu = 20, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 55, .bindings = kEQ_GraphicBig}}},
    {"Wahwah Pedal", 21000,
     {PanelTable{.formID = 144, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = {}},
      PanelTable{.formID = 143, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = kWahMid},
      PanelTable{.formID = 140, .presetNameEdit = 38, .presetMenu = 32, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = kWahBig}}},
    {"Cry Wah", 71000,
     {PanelTable{.formID = 432, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = {}},
      PanelTable{.formID = 431, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = kCryBabyMid},
      PanelTable{.formID = 0, .bindings = {}}}},
    {"Talk Wah", 22000,
     {PanelTable{.formID = 133, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = {}},
      PanelTable{.formID = 132, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = kTalkWahMid},
      PanelTable{.formID = 174, .presetNameEdit = 30, .presetMenu = 24, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 31, .bindings = kTalkWahBig}}},
    {"AutoFilter", 47000,
     {PanelTable{.formID = 324, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 323, .presetNameEdit = 39, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 78, .bindings = kAutoFilterMid},
      PanelTable{.formID = 318, .presetNameEdit = 40, .presetMenu = 20, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kAutoFilterBig}}},
    {"Tremolo", 13000,
     {PanelTable{.formID = 48, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 40, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kTremoloMid},
      PanelTable{.formID = 39, .presetNameEdit = 23, .presetMenu = 22, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 33, .bindings = kTremoloBig}}},
    {"Ensemble", 29000,
     {PanelTable{.formID = 150, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 36, .presetNameEdit = 31, .presetMenu = 5, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kEnsembleMid},
      PanelTable{.formID = 145, .presetNameEdit = 30, .presetMenu = 5, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 48, .bindings = kEnsembleBig}}},
    {"Flanger", 28000,
     {PanelTable{.formID = 173, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 172, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kFlangerTCMid},
      PanelTable{.formID = 169, .presetNameEdit = 23, .presetMenu = 20, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kFlangerTCBig}}},
    {"Phaser", 20000,
     {PanelTable{.formID = 178, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 37, .bindings = {}},
      PanelTable{.formID = 7, .presetNameEdit = 45, .presetMenu = 9, .toSmall = 1, .toBig = 3, .deleteSwitch = 53, .onOffSwitch = 49, .bindings = kPhaserBTMid},
      PanelTable{.formID = 175, .presetNameEdit = 45, .presetMenu = 9, .toMid = 1, .deleteSwitch = 53, .onOffSwitch = 49, .bindings = kPhaserBTBig}}},
    {"Rotator", 31000,
     {PanelTable{.formID = 179, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 37, .bindings = {}},
      PanelTable{.formID = 185, .presetNameEdit = 23, .presetMenu = 21, .toSmall = 42, .toBig = 31, .deleteSwitch = 32, .onOffSwitch = 37, .bindings = kRotatorMid},
      PanelTable{.formID = 186, .presetNameEdit = 23, .presetMenu = 21, .toMid = 42, .deleteSwitch = 32, .onOffSwitch = 40, .bindings = kRotatorBig}}},
    {"Vodoviv", 35000,
     {PanelTable{.formID = 292, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 37, .bindings = {}},
      PanelTable{.formID = 284, .presetNameEdit = 31, .presetMenu = 5, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 51, .bindings = kVodovivMid},
      PanelTable{.formID = 291, .presetNameEdit = 31, .presetMenu = 5, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 56, .bindings = kVodovivBig}}},
    {"Pitch Pedal", 37000,
     {PanelTable{.formID = 310, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = {}},
      PanelTable{.formID = 309, .presetNameEdit = 23, .presetMenu = 20, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 24, .bindings = kDizuvaMid},
      PanelTable{.formID = 141, .presetNameEdit = 30, .presetMenu = 26, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 32, .bindings = kDizuvaBig}}},
    {"Electric Lady", 74000,
     {PanelTable{.formID = 452, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 451, .presetNameEdit = 31, .presetMenu = 5, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kElectricLadyMid},
      PanelTable{.formID = 447, .presetNameEdit = 30, .presetMenu = 5, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 48, .bindings = kElectricLadyBig}}},
    {"Vizoda Rive", 75000,
     {PanelTable{.formID = 459, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 458, .presetNameEdit = 31, .presetMenu = 5, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kOrangePhaserMid},
      PanelTable{.formID = 453, .presetNameEdit = 30, .presetMenu = 5, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 48, .bindings = kOrangePhaserBig}}},
    {"Harmonic Synthesizer", 76000,
     {PanelTable{.formID = 464, .toMid = 3, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 466, .presetNameEdit = 26, .presetMenu = 12, .toSmall = 1, .deleteSwitch = 9, .onOffSwitch = 49, .bindings = kPicoSynthMid},
      PanelTable{.formID = 465, .presetNameEdit = 26, .presetMenu = 12, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 49, .bindings = kPicoSynthBig}}},
    {"Delay", 23000,
     {PanelTable{.formID = 149, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 37, .bindings = {}},
      PanelTable{.formID = 148, .presetNameEdit = 23, .presetMenu = 21, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kQM5DelayMid},
      PanelTable{.formID = 177, .presetNameEdit = 34, .presetMenu = 33, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 50, .bindings = kQM5DelayBig}}},
    {"DidavuRiredud", 36000,
     {PanelTable{.formID = 305, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 37, .bindings = {}},
      PanelTable{.formID = 304, .presetNameEdit = 32, .presetMenu = 5, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kDidavuRiredudMid},
      PanelTable{.formID = 299, .presetNameEdit = 39, .presetMenu = 5, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kDidavuRiredudBig}}},
    {"Spring Reverb", 27000,
     {PanelTable{.formID = 168, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 167, .presetNameEdit = 40, .presetMenu = 39, .toSmall = 42, .toBig = 31, .deleteSwitch = 32, .onOffSwitch = 33, .bindings = kSpringReverbMid},
      PanelTable{.formID = 180, .presetNameEdit = 40, .presetMenu = 39, .toMid = 42, .deleteSwitch = 32, .onOffSwitch = 33, .bindings = kSpringReverbBig}}},
    {"Studio Reverb", 33000,
     {PanelTable{.formID = 236, .toMid = 3, .deleteSwitch = 9, .onOffSwitch = 36, .bindings = {}},
      PanelTable{.formID = 103, .presetNameEdit = 23, .presetMenu = 21, .toSmall = 1, .toBig = 3, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kStudioReverbMid},
      PanelTable{.formID = 238, .presetNameEdit = 23, .presetMenu = 21, .toMid = 1, .deleteSwitch = 9, .onOffSwitch = 47, .bindings = kStudioReverbBig}}},
};

} // namespace

// Hands out a view and copies nothing. The array has static storage, so the span and references
// into it stay valid while the program runs, and callers can read the entries but not change them.
// The array itself is private to this source file, which makes this function the way in.
std::span<const EffectPanelType> effectPanelTypes() { return kTypes; }

} // namespace QZ::VANE::COMP
