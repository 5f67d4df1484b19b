// The about box's text: what the plug-in is and what it is built with.
#pragma once

namespace QZ::VANE::GUI {

inline constexpr const char* kAboutText =
    "A guitar amplifier and effects modelling plug-in: amplifiers, cabinets and microphones, drive pedals, "
    "dynamics, equalisers and filters, modulation, delays and reverbs, modifiers, a tuner, a metronome, two tape "
    "decks and a loop machine, with presets, undo, MIDI learn and host automation.\n"
    "\n"
    "Built with zlib, FreeType 2, libvorbis and libogg, mpg123, Rubber Band, libusb, Boost, libpng and Xlib; "
    "its text is drawn in DejaVu Sans.";

} // namespace QZ::VANE::GUI
