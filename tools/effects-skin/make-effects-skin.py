#!/usr/bin/env python3
"""Writes skin/src/effects.skin: the small, mid and big panels of the
dynamics, equaliser, filter and wah, modulation, delay and reverb effects.
Every type gets its own face colour, knob and lamp colours and its name in
the heading font; its knobs, switches, lamps and meters with their names;
the on/off switch (or lamp), the view and delete buttons, the preset name
field and the preset button menu at the IDs its panel class asks for; the equalisers' mid and big
panels carry the curve control (ID 41).

    tools/effects-skin/make-effects-skin.py > skin/src/effects.skin
    tools/effects-skin/make-effects-skin.py --tables > src/components/Framework/EffectPanelTables_COMP.cpp
"""

import os
import sys

sys.dont_write_bytecode = True  # no cache files in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gear-skin"))
from skinfont import FONT_FILE, Font  # noqa: E402

FONT = Font(FONT_FILE)
# Caption fonts: 12 pixels where the caption fits its place, else 10.
CAPTION_FONTS = ((6298, 12), (1, 10))
CAPTION_GAP = 6

KNOB = "u32 12 u32 1 pic {pic} panel 0 0 0 u32 0 u32 1065353216 u32 {steps} bool 1 bool 1 bool 0 bool 0 " \
       "u32 0 u32 1065353216 u32 8 s32 2 s32 2 bool 0 u32 0x3E4CCCCD u32 0 u32 0"
LABEL = 'u32 2 textpanel 0 0 0 {font} {h} 1 "{text}" 0 0 0 0 u32 0'
BUTTON = 'u32 10 textpanel 2 0 {pic} 1 1 1 "{text}" 0 0 0 0 u32 0 bool {toggle} bool 1 bool 1 bool 1 bool 1 ' \
         'u32 0 u32 0 u32 0 bool 0 str ""'
LAMP_SWITCH = 'u32 10 textpanel 2 0 {pic} 1 1 1 "" 0 0 0 0 u32 0 bool 1 bool 0 bool 0 bool 0 bool 1 ' \
              'u32 0 u32 0 u32 0 bool 0 str ""'
# The header's buttons: the shared face 2040 stretched to the button (its
# bevel kept), so every header draws its glyphs on a face of its own size.
HEADER_BUTTON = BUTTON.replace("textpanel 2 0 {pic}", "textpanel 3 0 2040")
# A button menu whose popup the panel fills when it opens.
MENU = HEADER_BUTTON.format(text="v", toggle=0) + ' u32 2 u8 0 popup ""'
EDIT = 'u32 6 textpanel 1 0xFF15171A 0 1 0 1 "" 4 4 2 2 u8 0 u8 0 u8 0 u8 0 u8 0'
WELL = 'u32 2 textpanel 1 {colour} 0 1 1 1 "" 0 0 0 0 u32 0'
# The labels that draw a meter's well (a form holds at most one meter).
METER_WELL_ID = 65540
SCOPE = 'u32 4 u32 0xFFADACAD u32 0xFFFFFFFF u32 2 panel 2 0 {pic}'

SIZES = {"small": (480, 40), "mid": (480, 120), "big": (480, 180)}
VIEWS = ("small", "mid", "big")

SHORT = {
    "Modulation Rate": "Mod Rate", "Modulation Depth": "Mod Depth", "StartFrequency": "Start Freq",
    "StopFrequency": "Stop Freq", "Cross Feedback": "X Feedback", "Color Strength": "Strength",
    "Cabinet Tone": "Cab Tone", "Chorus Intens": "Chorus", "Vibrato Depth": "Vib Depth",
    "Vibrato Rate": "Vib Rate", "Release Time": "Release", "Input Volume": "Input", "Output Volume": "Output",
    "Stereo Reverse": "St Reverse", "Stereo Detune": "St Detune", "Stereo Time": "St Time",
    "Treble Spread": "Tr Spread", "Treble Accel": "Tr Accel", "Treble Slow": "Tr Slow", "Treble Fast": "Tr Fast",
    "Bass Spread": "B Spread", "Bass Accel": "B Accel", "Bass Slow": "B Slow", "Bass Fast": "B Fast",
    "Reverb Time": "Time", "Spring Length": "Length", "Low Damping": "Lo Damp", "High Damping": "Hi Damp",
    "Input Mute": "In Mute", "Min Volume": "Min Vol", "Half Volume": "Half Vol", "Resonance 1": "Reso 1",
    "Resonance 2": "Reso 2", "Gain Range": "Range", "Min Detune": "Min Det", "Max Detune": "Max Det",
    "Sweep Min": "Sweep Lo", "Sweep Max": "Sweep Hi", "Delay Time": "Time", "Delay Sync": "Dly Sync",
    "Tempo Sync": "Sync", "TempoSync": "Sync", "Pitch Min": "Pitch Lo", "Pitch Mid": "Pitch Mid",
    "Pitch Max": "Pitch Hi", "Level Min": "Level Lo", "Level Max": "Level Hi", "Res Min": "Res Lo",
    "Res Max": "Res Hi", "Hold Time": "Hold", "Pre-Delay": "Pre Delay",
}


def K(cid, name):
    return ("knob", cid, name)


def S(cid, name):
    return ("switch", cid, name)


def L(cid, name, shows):
    """A lamp bound to the parameter name, captioned by what it shows."""
    return ("lamp", cid, name, shows)


def M(cid, cls):
    return ("meter", cid, cls)


def H(onoff=None, lamp=None, small=None, mid=None, big=None, delete=9, edit=None):
    return dict(onoff=onoff, lamp=lamp, small=small, mid=mid, big=big, delete=delete, edit=edit)


PICO = [K(58, "Trig"), K(60, "SubOctave"), K(61, "Dry"), K(62, "Octave"), K(63, "Square"), K(64, "Delay"),
        K(65, "Resonance"), K(66, "StartFrequency"), K(67, "StopFrequency"), K(68, "Rate"), K(56, "Threshold"),
        K(57, "Bass")]

# Each type: name, heading, face, knob face, accent (knob mark and lamps),
# forms (small, mid, big; None where the type has no such view), curve
# class, and per view the header IDs and the items in the order shown.
TYPES = [
    # Dynamics: brushed greys and warm metals.
    dict(name="Volume Pedal", table=14000, cls="VolumePedal", menus=(None, 20, 31),
         heading="VOLUME PEDAL", pedal=True, face=0xFF3A3D42, knob=0xFF1C1D20, mark=0xFFF0F0F0,
         forms=(68, 67, 66),
         small=(H(onoff=24, mid=3), []),
         mid=(H(onoff=24, small=1, big=3, edit=23), [K(12, "Pedal"), K(7, "Volume")]),
         big=(H(onoff=33, mid=1, edit=32),
              [K(15, "Pedal"), K(7, "Volume"), K(13, "Min Volume"), K(11, "Half Volume")])),
    dict(name="Limiter", table=18000, cls="Limiter", menus=(None, 20, None),
         heading="LIMITER", face=0xFF4A3A30, knob=0xFF221A16, mark=0xFFFFB060,
         forms=(102, 193, None),
         small=(H(lamp=36, mid=3), []),
         mid=(H(onoff=78, small=1, edit=39),
              [K(57, "Limit"), K(56, "Release Time"), L(42, "Lamp", "Limiting"), K(58, "Hold Time"), K(71, "Volume")])),
    dict(name="Noise Gate", table=19000, cls="NoiseGate", menus=(None, 21, None),
         heading="NOISE GATE", face=0xFF2F3A3A, knob=0xFF161C1C, mark=0xFF70E0D0,
         forms=(107, 106, None),
         small=(H(lamp=37, mid=3), []),
         mid=(H(onoff=85, small=1, edit=23),
              [K(4, "Threshold"), K(7, "Hold Time"), L(84, "Gate", "Open"), K(11, "Attack"), K(13, "Release"),
               S(107, "Learn")])),
    dict(name="Noise Reduction", table=67000, cls="NoiseReduction", menus=(None, 21, 21),
         heading="NOISE REDUCTION", face=0xFF283440, knob=0xFF141A20, mark=0xFF80C8FF,
         forms=(245, 244, 275),
         small=(H(lamp=37, mid=3), []),
         mid=(H(onoff=85, small=1, big=6, edit=23), [K(4, "Threshold"), S(107, "Learn"), M(26, "LevelMeter")]),
         big=(H(onoff=85, mid=1, edit=23),
              [K(4, "Threshold"), S(107, "Learn"), K(22, "Release"), K(24, "DeHiss"), M(26, "LevelMeter")])),
    dict(name="Stomp Compressor", table=48000, cls="CompPedal", menus=(None, 20, 20),
         heading="STOMP COMPRESSOR", face=0xFF1F4A7A, knob=0xFF101820, mark=0xFFFFFFFF,
         forms=(331, 330, 325),
         small=(H(onoff=36, mid=3, big=3), []),
         mid=(H(onoff=78, small=1, big=3, edit=39), [K(8, "Volume"), K(10, "Sustain"), M(21, "PedalCompressorMeter")]),
         big=(H(onoff=47, mid=1, edit=40),
              [K(8, "Volume"), K(10, "Sustain"), K(17, "Attack"), K(14, "Release"), K(19, "Threshold"),
               M(21, "PedalCompressorMeter")])),
    dict(name="Tube Compressor", table=24000, cls="TubeCompressor", menus=(None, 21, 21),
         heading="TUBE COMPRESSOR", face=0xFF5A4630, knob=0xFF2A1E12, mark=0xFFFFD890,
         forms=(152, 58, 151),
         small=(H(onoff=47, mid=3), []),
         mid=(H(onoff=70, small=1, big=3, edit=23),
              [K(16, "Input Volume"), K(7, "Threshold"), K(10, "Ratio"), K(11, "Attack"), K(13, "Release"),
               K(14, "Output Volume"), M(18, "CompressorMeter")]),
         big=(H(onoff=79, mid=1, edit=23),
              [K(40, "Saturation"), K(16, "Input Volume"), K(7, "Threshold"), K(10, "Ratio"), K(42, "Knee"),
               K(44, "Dynamic"), K(11, "Attack"), K(13, "Release"), K(14, "Output Volume"),
               M(18, "CompressorMeter")])),
    # Equalisers: studio rack blues, greens and violets.
    dict(name="Shelf EQ", table=25000, cls="EQ_Shelf", menus=(None, 20, 20),
         heading="SHELF EQ", face=0xFF23364A, knob=0xFF1B2530, mark=0xFF8FD0FF,
         forms=(155, 156, 256), curve="ShelfEQ", back=0xFF0B1520,
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=95, small=1, big=3, edit=23), [K(92, "Volume")]),
         big=(H(onoff=55, mid=1, edit=23),
              [K(102, "Lo Freq"), K(103, "Lo Gain"), K(105, "Hi Freq"), K(104, "Hi Gain"), K(92, "Volume")])),
    dict(name="ProFilter", table=64000, cls="ProFilter", menus=(None, 16, None),
         heading="PROFILTER", face=0xFF2B2B2E, knob=0xFF111113, mark=0xFFFF5040,
         forms=(412, 411, None),
         small=(H(onoff=37, mid=3, big=3), []),
         mid=(H(onoff=49, small=1, edit=31),
              [K(53, "Frequency"), K(54, "Resonance"), K(55, "Slope"), K(56, "Mode")])),
    dict(name="Param EQ", table=26000, cls="EQ_Param", menus=(None, 20, 20),
         heading="PARAMETRIC EQ", face=0xFF2E3A2A, knob=0xFF20261C, mark=0xFFB8F08A,
         forms=(160, 159, 163), curve="ParamEQ", back=0xFF0E140C,
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=95, small=1, big=3, edit=23), [K(92, "Volume")]),
         big=(H(onoff=55, mid=1, edit=23),
              [K(102, "Freq 1"), K(103, "Gain 1"), K(106, "Q 1"), K(105, "Freq 2"), K(104, "Gain 2"),
               K(107, "Q 2"), K(92, "Volume")])),
    dict(name="Graphic EQ", table=32000, cls="EQ_Graphic", menus=(None, 20, 20),
         heading="GRAPHIC EQ", face=0xFF3A2C44, knob=0xFF251C2C, mark=0xFFE0B0FF,
         forms=(197, 196, 237), curve="GraphicEQ", back=0xFF140C1A,
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=95, small=1, big=3, edit=23), [K(92, "Volume")]),
         big=(H(onoff=55, mid=1, edit=23),
              [K(103, "Min Freq"), K(104, "Max Freq"), K(102, "Gain Range"), K(92, "Volume")])),
    # Filters and wahs: pedal greens, chrome and yellow.
    dict(name="Wahwah Pedal", table=21000, cls="Wah", menus=(None, 20, 32),
         heading="WAH WAH", pedal=True, face=0xFF1E3A24, knob=0xFF0E1C10, mark=0xFFA0FF80,
         forms=(144, 143, 140),
         small=(H(onoff=24, mid=3, big=3), []),
         mid=(H(onoff=24, small=1, big=3, edit=23), [K(10, "Pedal")]),
         big=(H(onoff=24, mid=1, edit=38),
              [K(22, "Pedal"), K(13, "Filter"), K(11, "Dry"), K(14, "Pitch Min"), K(15, "Pitch Mid"),
               K(17, "Pitch Max"), K(42, "Res Min"), K(46, "Res Mid"), K(50, "Res Max"), K(43, "Level Min"),
               K(51, "Level Mid"), K(47, "Level Max")])),
    dict(name="Cry Wah", table=71000, cls="CryBaby", menus=(None, 20, None),
         heading="CRY WAH", pedal=True, face=0xFF232325, knob=0xFF0C0C0D, mark=0xFFE8E8E8,
         forms=(432, 431, None),
         small=(H(onoff=24, mid=3, big=3), []),
         mid=(H(onoff=24, small=1, edit=23), [K(10, "Pedal")])),
    dict(name="Talk Wah", table=22000, cls="TalkWah", menus=(None, 20, 24),
         heading="TALK WAH", pedal=True, face=0xFF5A2438, knob=0xFF2A1018, mark=0xFFFFA0C0,
         forms=(133, 132, 174),
         small=(H(onoff=24, mid=3), []),
         sweep=(("oo", 0.0), ("ah", 1 / 3), ("ae", 2 / 3), ("ee", 1.0)),
         mid=(H(onoff=24, small=1, big=3, edit=23), [K(10, "Mouth")]),
         big=(H(onoff=31, mid=1, edit=30), [K(20, "Mouth"), K(11, "Size"), K(13, "Volume"), S(15, "Bright")])),
    dict(name="AutoFilter", table=47000, cls="AutoFilter", menus=(None, 20, 20),
         heading="AUTOFILTER", face=0xFF6A5A1A, knob=0xFF2A240A, mark=0xFFFFF080,
         forms=(324, 323, 318),
         small=(H(onoff=36, mid=3, big=3), []),
         mid=(H(onoff=78, small=1, big=3, edit=39),
              [K(8, "Sens"), S(79, "Up/Down"), K(10, "Range"), K(12, "Resonance"), K(13, "Mode")]),
         big=(H(onoff=47, mid=1, edit=40),
              [K(8, "Sens"), S(79, "Up/Down"), K(10, "Range"), K(12, "Resonance"), K(13, "Mode"), K(17, "Attack"),
               K(14, "Release"), K(19, "Offset"), K(18, "Wet")])),
    # Modulation: vivid stomp-box enamels.
    dict(name="Tremolo", table=13000, cls="Tremolo", menus=(None, 20, 22),
         heading="TREMOLO", face=0xFF6A2A1A, knob=0xFF2A1008, mark=0xFFFFC070,
         forms=(48, 40, 39),
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=23),
              [K(4, "Intensity"), K(7, "Rate"), L(10, "Lamp", "Pulse"), S(41, "TempoSync"), S(46, "Pan")]),
         big=(H(onoff=33, mid=1, edit=23),
              [K(4, "Intensity"), K(7, "Rate"), L(25, "Lamp", "Pulse"), S(41, "TempoSync"), S(46, "Pan"), K(53, "Width"),
               K(55, "Up"), K(54, "Down")])),
    dict(name="Ensemble", table=29000, cls="Ensemble", menus=(None, 5, 5),
         heading="ENSEMBLE", face=0xFF1A4A5A, knob=0xFF0A2028, mark=0xFF80F0FF,
         forms=(150, 36, 145),
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=31),
              [K(7, "Volume"), S(10, "Mode"), K(11, "Chorus Intens"), K(13, "Vibrato Depth"), K(14, "Vibrato Rate"),
               L(63, "Lamp", "Sweep")]),
         big=(H(onoff=48, mid=1, edit=30),
              [K(7, "Volume"), S(12, "Mode"), K(11, "Chorus Intens"), K(13, "Vibrato Depth"), K(16, "Vibrato Rate"),
               L(63, "Lamp", "Sweep"), K(20, "Bass"), K(22, "Mid"), K(25, "Treble"), K(15, "Wet"), K(21, "Delay"),
               S(47, "Tempo Sync"), K(31, "Stereo")])),
    dict(name="Flanger", table=28000, cls="FlangerTC", menus=(None, 20, 20),
         heading="FLANGER", face=0xFF3A3A6A, knob=0xFF18182A, mark=0xFFC0C0FF,
         forms=(173, 172, 169),
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=23),
              [K(7, "Rate"), K(10, "Intensity"), K(14, "Width"), L(42, "Lamp", "Sweep"), K(26, "Mode")]),
         big=(H(onoff=47, mid=1, edit=23),
              [K(7, "Rate"), K(10, "Intensity"), K(14, "Width"), L(43, "Lamp", "Sweep"), K(26, "Mode"), S(46, "Sync"),
               S(45, "Stereo")])),
    dict(name="Phaser", table=20000, cls="PhaserBT", menus=(None, 9, 9),
         heading="PHASER", face=0xFF7A3A10, knob=0xFF301406, mark=0xFFFFD0A0,
         forms=(178, 7, 175),
         small=(H(onoff=37, mid=3), []),
         mid=(H(onoff=49, small=1, big=3, edit=45, delete=53),
              [K(7, "Rate"), K(20, "Color"), S(21, "Sync"), L(10, "Lamp", "Sweep")]),
         big=(H(onoff=49, mid=1, edit=45, delete=53),
              [K(7, "Rate"), K(51, "Color"), S(20, "Sync"), L(10, "Lamp", "Sweep"), K(5, "Notches"), K(87, "Color Strength"),
               S(64, "Invert"), K(11, "Sweep Min"), K(12, "Sweep Max"), K(13, "Rotate"), K(14, "Wet")])),
    dict(name="Rotator", table=31000, cls="Rotator", menus=(None, 21, 21),
         heading="ROTATOR", face=0xFF4A2A1A, knob=0xFF1E120A, mark=0xFFF0D0A0,
         forms=(179, 185, 186),
         small=(H(onoff=37, mid=3), []),
         mid=(H(onoff=37, small=42, big=31, edit=23, delete=32),
              [K(7, "Speed"), K(12, "Balance"), K(4, "Pan"), K(13, "Distance"), K(14, "Wet")]),
         big=(H(onoff=40, mid=42, edit=23, delete=32),
              [K(7, "Speed"), K(12, "Balance"), K(4, "Pan"), K(13, "Distance"), K(39, "Treble Slow"),
               K(38, "Treble Fast"), K(37, "Treble Accel"), K(36, "Treble Spread"), K(34, "Bass Slow"),
               K(33, "Bass Fast"), K(31, "Bass Accel"), K(30, "Bass Spread"), K(47, "Cabinet Tone"), K(14, "Wet")])),
    dict(name="Vodoviv", table=35000, cls="Vodoviv", menus=(None, 5, 5),
         heading="VODOVIV", face=0xFF2A2A2A, knob=0xFF101010, mark=0xFF60FF60,
         forms=(292, 284, 291),
         small=(H(onoff=37, mid=3), []),
         mid=(H(onoff=51, small=1, big=3, edit=31), [K(7, "Direct"), K(4, "Octave 1"), K(10, "Octave 2")]),
         big=(H(onoff=56, mid=1, edit=31),
              [K(7, "Direct"), K(4, "Octave 1"), K(10, "Octave 2"), K(16, "Cutoff 1"), K(14, "Resonance 1"),
               K(17, "Cutoff 2"), K(18, "Resonance 2")])),
    dict(name="Pitch Pedal", table=37000, cls="Dizuva", menus=(None, 20, 26),
         heading="PITCH PEDAL", pedal=True, face=0xFF6A1A2A, knob=0xFF2A0A10, mark=0xFFFF9090,
         forms=(310, 309, 141),
         small=(H(onoff=24, mid=3, big=3), []),
         mid=(H(onoff=24, small=1, big=3, edit=23), [K(12, "Wet"), K(10, "Pedal")]),
         big=(H(onoff=32, mid=1, edit=30),
              [K(12, "Wet"), K(10, "Pedal"), K(51, "Delay"), K(13, "Min Shift"), K(17, "Max Shift"),
               K(14, "Min Detune"), K(15, "Max Detune"), K(43, "Feedback")])),
    dict(name="Electric Lady", table=74000, cls="ElectricLady", menus=(None, 5, 5),
         heading="ELECTRIC LADY", face=0xFF7A6A5A, knob=0xFF2A2420, mark=0xFFFFFFFF,
         forms=(452, 451, 447),
         small=(H(onoff=36, mid=3, big=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=31),
              [K(7, "Color"), K(11, "Depth"), K(13, "Rate"), S(12, "Static"), L(63, "LED", "Sweep")]),
         big=(H(onoff=48, mid=1, edit=30),
              [K(7, "Color"), K(11, "Depth"), K(13, "Rate"), S(12, "Static"), L(63, "LED", "Sweep"), S(14, "Sync"),
               S(47, "Invert"), K(15, "Rotate"), K(20, "Dry Wet")])),
    dict(name="Vizoda Rive", table=75000, cls="OrangePhaser", menus=(None, 5, 5),
         heading="VIZODA RIVE", face=0xFFC0601A, knob=0xFF301808, mark=0xFFFFF0E0,
         forms=(459, 458, 453),
         small=(H(onoff=36, mid=3, big=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=31), [K(13, "Rate"), K(7, "Color"), K(23, "Depth"), L(63, "LED", "Sweep")]),
         big=(H(onoff=48, mid=1, edit=30),
              [K(13, "Rate"), K(7, "Color"), K(11, "Notches"), L(63, "LED", "Sweep"), S(14, "Sync"), S(47, "Invert"),
               K(15, "Rotate"), K(20, "Dry Wet"), K(23, "Depth"), K(22, "Frequency")])),
    dict(name="Harmonic Synthesizer", table=76000, cls="PicoSynth", menus=(None, 12, 12),
         heading="HARMONIC SYNTH", face=0xFF2A1A4A, knob=0xFF120A22, mark=0xFFD0A0FF,
         forms=(464, 466, 465), sizes={"mid": (480, 180)},
         small=(H(onoff=36, mid=3, big=3), []),
         mid=(H(onoff=49, small=1, edit=26), PICO),
         big=(H(onoff=49, mid=1, edit=26), PICO)),
    # Delays and reverbs: deep teal, oxblood and walnut.
    dict(name="Delay", table=23000, cls="QM5Delay", menus=(None, 21, 33),
         heading="QUAD DELAY", face=0xFF143C3C, knob=0xFF081818, mark=0xFF70FFE0,
         forms=(149, 148, 177),
         small=(H(onoff=37, mid=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=23),
              [K(11, "Delay Time"), K(10, "Wet"), K(13, "Feedback"), K(16, "Modulation Rate"),
               K(41, "Modulation Depth"), S(4, "Time Tap"), S(112, "Input Mute")]),
         big=(H(onoff=50, mid=1, edit=34),
              [K(37, "Delay Time"), K(12, "Wet"), K(19, "Feedback"), K(14, "Diffusion"), K(17, "Bass"),
               K(15, "Treble"), K(35, "Modulation Rate"), K(52, "Modulation Depth"), S(49, "Tempo Sync"),
               S(47, "Invert"), S(48, "Delay Sync"), S(3, "Time Tap"), S(117, "Input Mute")])),
    dict(name="DidavuRiredud", table=36000, cls="DidavuRiredud", menus=(None, 5, 5),
         heading="DIDAVU RIREDUD", face=0xFF4A1420, knob=0xFF1E080C, mark=0xFFFF80A0,
         forms=(305, 304, 299),
         small=(H(onoff=37, mid=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=32),
              [K(21, "Wet"), K(26, "Delay Time"), K(31, "Detune"), K(87, "Feedback"), S(79, "Reverse"),
               S(88, "Time Tap"), S(91, "Input Mute")]),
         big=(H(onoff=47, mid=1, edit=39),
              [K(21, "Wet"), K(26, "Delay Time"), K(31, "Detune"), K(87, "Feedback"), K(42, "Stereo Time"),
               K(43, "Cross Feedback"), K(44, "Pitch"), S(79, "Reverse"), S(88, "Time Tap"),
               S(89, "Stereo Reverse"), S(90, "Stereo Detune"), S(91, "Sync"), S(93, "Input Mute")])),
    dict(name="Spring Reverb", table=27000, cls="SpringReverb", menus=(None, 39, 39),
         heading="SPRING REVERB", face=0xFF4A3420, knob=0xFF20160C, mark=0xFFFFE0B0,
         forms=(168, 167, 180),
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=33, small=42, big=31, edit=40, delete=32),
              [K(11, "Reverb Time"), K(10, "Wet"), K(17, "Bass"), S(112, "Input Mute")]),
         big=(H(onoff=33, mid=42, edit=40, delete=32),
              [K(11, "Reverb Time"), K(10, "Wet"), K(52, "Spring Length"), K(17, "Bass"), K(54, "Low Damping"),
               K(53, "High Damping"), S(117, "Input Mute")])),
    dict(name="Studio Reverb", table=33000, cls="StudioReverb", menus=(None, 21, 21),
         heading="STUDIO REVERB", face=0xFF26303A, knob=0xFF10161C, mark=0xFFB0D8FF,
         forms=(236, 103, 238),
         small=(H(onoff=36, mid=3), []),
         mid=(H(onoff=47, small=1, big=3, edit=23),
              [K(16, "Bright"), K(15, "Wet"), K(13, "Room Size"), S(112, "Input Mute")]),
         big=(H(onoff=47, mid=1, edit=23),
              [K(31, "Pre-Delay"), K(15, "Wet"), K(13, "Room Size"), K(16, "Bright"), K(14, "Treble"),
               K(30, "Stereo"), S(117, "Input Mute")])),
]

PICTURE_BASE = 21000  # ten pictures per type


def caption(name):
    return SHORT.get(name, name)


def control(cid, cls, rect, fields, transparent=False):
    l, t, r, b = rect
    extra = " transparent=1" if transparent else ""
    return f"control {cid} {cls} rect {l} {t} {r} {b}{extra} : {fields}"


# The finishes the types take in turn, so neighbouring types differ.
MATERIALS = ("brushed", "painted", "leather", "painted")


def pictures(t, base, n, used):
    """The gear's finish: one plate tile in the type's colour (bevel, rounded
    corners and screws in fixed borders, the texture repeating between them)
    that every view stretches, the knob strips its views use (scaled), a
    bezel lamp and push switches whose lamp lights when on; an equaliser's
    display grids, a wah's pedal."""
    out = [f"# {t['name']}: plate, knobs, lamp, switch and what the views show."]
    material = MATERIALS[n % len(MATERIALS)]
    out.append(f"picture {base} panel 480 48 material={material} face=0x{t['face']:08X} bevel=3 radius=4 "
               f"screws=2.5 inset=6 tile=1 resize=hv fixed=14,14,14,14 seed={base}")
    knob = (f"frames=64 face=0x{t['knob']:08X} rim=0x{shade(t['knob'], 0.25):08X} mark=0x{t['mark']:08X} "
            f"style=cap scale=11 scalecolour=0x{t['mark']:08X}")
    for size, (_, offset) in sorted(KNOB_SIZES.items()):
        if size in used:
            out.append(f"picture {base + offset} knob {size} {size} {knob}")
    out.append(f"picture {base + 5} led {LAMP} {LAMP} frames=2 face=0x{t['mark']:08X} style=bezel")
    out.append(f"picture {base + 6} button 40 16 frames=7 states=2 style=push face=0x{t['knob']:08X} lamp=0x{t['mark']:08X}")
    if t.get("pedal"):
        out.append(f"picture {base + 8} wah {PEDAL_W} {PEDAL_H} frames=64 face=0x{shade(t['face'], 0.1):08X} "
                   f"rim=0x{t['knob']:08X} mark=0x{t['mark']:08X}")
    if t.get("curve"):
        for offset, width in ((8, CURVE_W), (9, CURVE_BIG_W)):
            out.append(f"picture {base + offset} eqgrid {width} {CURVE_H} back=0x{t['back']:08X} "
                       f"mark=0x{t['mark']:08X} db={20 if t['curve'] != 'GraphicEQ' else 0}")
    return out


def shade(colour, amount):
    """The colour lighter by amount (0..1) toward white."""
    channels = [(colour >> s) & 0xFF for s in (16, 8, 0)]
    r, g, b = (int(c + (255 - c) * amount) for c in channels)
    return 0xFF000000 | r << 16 | g << 8 | b


def header(t, base, view, ids, w):
    """Heading, on/off switch or lamp, preset name and menu and the buttons along the top."""
    top = 11 if view == "small" else 6
    out = []
    lamp = (10, top + 2, 10 + LAMP, top + 2 + LAMP)
    if ids["onoff"] is not None:
        out.append(control(ids["onoff"], "Switch|VaneSwitchControl", lamp, LAMP_SWITCH.format(pic=base + 5)))
    if ids["lamp"] is not None:
        out.append(control(ids["lamp"], "Selector|VaneSelectorControl", lamp, KNOB.format(pic=base + 5, steps=100)))
    out.append(control(65500, "Label", (30, top, 250, top + 18), LABEL.format(font=21, h=0, text=t["heading"]),
                       transparent=True))
    buttons = [(ids["small"], "-"), (ids["mid"], "+" if view == "small" else "-" if view == "big" else "+"),
               (ids["big"], "+"), (ids["delete"], "x")]
    seen, x = set(), w - 10
    for cid, text in reversed(buttons):
        if cid is None or cid in seen:
            continue
        seen.add(cid)
        out.append(control(cid, "Switch|HintSwitch", (x - 22, top, x, top + 18),
                           HEADER_BUTTON.format(text=text, toggle=0)))
        x -= 26
    if ids["menu"] is not None:
        out.append(control(ids["menu"], "ButtonMenu", (x - 22, top, x - 4, top + 18), MENU))
        x -= 20
    if ids["edit"] is not None:
        out.append(control(ids["edit"], "TextEdit", (x - 110, top, x - 4, top + 18), EDIT))
    return out


# Knob sizes: half the picture's width and its picture's offset from base.
KNOB_SIZES = {24: (12, 4), 40: (20, 3), 48: (24, 7)}
LAMP = 14
# The equalisers' curve display on the mid and big views.
CURVE_W, CURVE_BIG_W, CURVE_H = 316, 452, 80
# The wahs' pedal picture at the left of the mid and big views.
PEDAL_W, PEDAL_H = 64, 84
PEDAL_ID = 65530
# The sweep gauge of a pedal effect's mid view: the meter the panel feeds
# with the pedal's place (a HorizPedalLevelMeter: 7-pixel segments, lit in
# picture 906), the label it writes the value into, and the decorations'
# IDs: caption, well, tick marks and their names.
SWEEP_METER_ID, SWEEP_VALUE_ID = 90, 91
SWEEP_CAPTION_ID, SWEEP_TICK_ID, SWEEP_MARK_ID = 65580, 65560, 65570
SWEEP_HEIGHT = 7
# A treadle's ends: where the heel and the toe press it down.
SWEEP_MARKS = (("Heel", 0.0), ("Toe", 1.0))


CAPTION_PX = 12
CAPTION_FONT = 6298
# Where a view's rows go: below the header, above the plate's lower edge.
ROWS_TOP, ROWS_BOTTOM_GAP = 26, 6
# A meter's scale: tick marks at these fractions of its height, labelled:
# a level meter shows the square root of the peak (0, -12 dB, silence), a
# compressor's meter the gain it takes away (none at the top).
METER_TICKS = {"Level": ((0.0, "0"), (0.5, "-12"), (1.0, "-inf")),
               "Reduction": ((0.0, "0"), (0.5, "-6"), (1.0, "-12"))}


def caption_of(it):
    """The caption: a lamp's names what it shows, every other item its parameter."""
    return it[3] if it[0] == "lamp" else caption(it[2])


def item_width(it, knob):
    """The room an item needs: its control or its caption, whichever is wider."""
    control_width = {"knob": knob, "lamp": LAMP, "switch": 40, "meter": 64}[it[0]]
    return max(control_width, FONT.width(caption_of(it), CAPTION_PX)) + CAPTION_GAP


def is_pedal(t, it):
    """The treadle a pedal effect shows its pedal (or mouth) value on."""
    return t.get("pedal") and it[0] == "knob" and it[2] in ("Pedal", "Mouth")


def item(t, base, it, index, cx, top, knob, half):
    """An item centred at cx, its control from top, its caption below."""
    kind, cid, what = it[:3]
    s, offset = KNOB_SIZES[knob]
    label_top = top + 2 * s + 2
    out = []
    if kind == "knob":
        out.append(control(cid, "Selector|VaneSelectorControl", (cx - s, top, cx + s, top + 2 * s),
                           KNOB.format(pic=base + offset, steps=100)))
    elif kind == "lamp":
        mid = top + s - LAMP // 2
        out.append(control(cid, "Selector|VaneSelectorControl", (cx - 7, mid, cx + 7, mid + LAMP),
                           KNOB.format(pic=base + 5, steps=100)))
    elif kind == "switch":
        mid = top + s - 8
        out.append(control(cid, "Switch|VaneSwitchControl",
                           (cx - 20, mid, cx + 20, mid + 16), BUTTON.format(pic=base + 6, text="", toggle=1)))
    elif kind == "meter":
        rect = (cx - 16, top, cx - 4, top + 2 * s)
        # A dark well around every meter; the pedal compressor's meter draws
        # only its unlit (reduction) segments, so its well is lit: full
        # green at no reduction, the reduction growing dark from the top.
        out.append(control(METER_WELL_ID, "Label", (rect[0] - 2, rect[1] - 2, rect[2] + 2, rect[3] + 2),
                           WELL.format(colour="0xFF0C0E10")))
        if what == "PedalCompressorMeter":
            out.append(control(METER_WELL_ID + 1, "Label", rect, WELL.format(colour="0xFF50E070")))
        out.append(control(cid, f"Generic|{what}", rect, ""))
        what = "Level" if what == "LevelMeter" else "Reduction"
        # Its scale: a tick beside the well at the top, the middle and the
        # bottom, each labelled, so a level or a reduction reads as an amount.
        for k, (at, text) in enumerate(METER_TICKS[what]):
            y = int(rect[1] + (rect[3] - rect[1] - 1) * at)
            out.append(control(METER_WELL_ID + 2 + k, "Label", (rect[2] + 3, y, rect[2] + 7, y + 1),
                               WELL.format(colour=f"0x{t['mark']:08X}")))
            lift = 1 if k == 0 else 11 if k == len(METER_TICKS[what]) - 1 else 6
            out.append(control(METER_WELL_ID + 5 + k, "Label", (rect[2] + 8, y - lift, rect[2] + 34, y + 12 - lift),
                               LABEL.format(font=CAPTION_FONT, h=0, text=text), transparent=True))
    text = caption_of(it) if kind != "meter" else what
    assert FONT.width(text, CAPTION_PX) <= 2 * half, (t["name"], text, half)
    out.append(control(65510 + index, "Label", (cx - half, label_top, cx + half, label_top + 16),
                       LABEL.format(font=CAPTION_FONT, h=1, text=text), transparent=True))
    return out


def split_rows(items, rows):
    """Balanced rows: counts differ by one at most, the first the longest."""
    out, start = [], 0
    for r in range(rows):
        n = (len(items) - start + rows - r - 1) // (rows - r)
        out.append(items[start:start + n])
        start += n
    return [row for row in out if row]


def body(t, base, items, left, right, top, bottom, knob, rows):
    """Items in balanced rows spread over the plate between left and right,
    each cell as wide as its item needs plus an equal share of the room
    left, the rows spaced evenly between top and bottom."""
    out = []
    block = knob + 2 + 16
    lines = split_rows(items, rows)
    gap = max(0, (bottom - top - block * len(lines)) // (len(lines) + 1))
    index = 0
    for r, row in enumerate(lines):
        need = [item_width(it, knob) for it in row]
        share = (right - left - sum(need)) / len(row)
        assert share >= 0, (t["name"], [caption_of(it) for it in row])
        x = float(left)
        row_top = top + gap + r * (block + gap)
        for it, width in zip(row, need):
            cell = width + share
            out += item(t, base, it, index, int(x + cell / 2), row_top, knob, int(cell / 2) - CAPTION_GAP // 2)
            x += cell
            index += 1
    return out


def view_data(t, view, index):
    """The view's header IDs (its preset menu's among them) and its items."""
    ids, items = t[view]
    return dict(ids, menu=t["menus"][index]), items


def view_size(t, view):
    return t.get("sizes", {}).get(view, SIZES[view])


def pedal_control(t, base, it, view, h):
    """The treadle that shows and turns the pedal's value, at the plate's left."""
    top = ROWS_TOP + (h - ROWS_TOP - ROWS_BOTTOM_GAP - PEDAL_H) // 2
    return [control(it[1], "Selector|VaneSelectorControl", (24, top, 24 + PEDAL_W, top + PEDAL_H),
                    KNOB.format(pic=base + 8, steps=100))]


def sweep_gauge(t, it, left, right, top, bottom):
    """Beside the treadle on a mid view: how far the pedal (or the talk
    wah's mouth) stands between its ends, as a bar lit from the left over a
    dark well, the ends and marks named below it, the parameter's name and
    its value (the panel writes it) above."""
    marks = t.get("sweep", SWEEP_MARKS)
    block = 16 + 2 + SWEEP_HEIGHT + 4 + 2 + 4 + 1 + 14
    y = top + (bottom - top - block) // 2
    name = caption(it[2])
    name_right = left + FONT.width(name, CAPTION_PX) + 4
    out = [control(SWEEP_CAPTION_ID, "Label", (left, y, name_right, y + 16),
                   LABEL.format(font=CAPTION_FONT, h=0, text=name), transparent=True),
           control(SWEEP_VALUE_ID, "Label", (name_right + CAPTION_GAP, y, right, y + 16),
                   LABEL.format(font=CAPTION_FONT, h=2, text=""), transparent=True)]
    well_top = y + 18
    meter = (left + 2, well_top + 2, left + 2 + (right - left - 4) // 2 * 2, well_top + 2 + SWEEP_HEIGHT)
    out.append(control(METER_WELL_ID, "Label", (left, well_top, meter[2] + 2, meter[3] + 2),
                       WELL.format(colour="0xFF0C0E10")))
    out.append(control(SWEEP_METER_ID, "Generic|HorizPedalLevelMeter", meter, ""))
    tick_top = meter[3] + 4
    usable = meter[2] - meter[0]
    for k, (text, at) in enumerate(marks):
        x = min(meter[0] + round(usable * at), meter[2] - 1)
        out.append(control(SWEEP_TICK_ID + k, "Label", (x, tick_top, x + 1, tick_top + 4),
                           WELL.format(colour=f"0x{t['mark']:08X}")))
        width = FONT.width(text, CAPTION_PX) + 4
        align = 0 if at == 0.0 else 2 if at == 1.0 else 1
        l = x if align == 0 else x + 1 - width if align == 2 else x - width // 2
        out.append(control(SWEEP_MARK_ID + k, "Label", (l, tick_top + 5, l + width, tick_top + 21),
                           LABEL.format(font=CAPTION_FONT, h=align, text=text), transparent=True))
    return out


def form(t, base, view, index):
    w, h = view_size(t, view)
    ids, items = view_data(t, view, index)
    out = [f"form {t['forms'][index]} {w} {h}", f"background 3 0 {base}"]
    out += header(t, base, view, ids, w)
    curve = t.get("curve")
    left = 14
    bottom = h - ROWS_BOTTOM_GAP
    if view != "small":
        pedals = [it for it in items if is_pedal(t, it)]
        if pedals:
            out += pedal_control(t, base, pedals[0], view, h)
            items = [it for it in items if it is not pedals[0]]
            left = 24 + PEDAL_W + 10
            if view == "mid":
                # The gauge takes the plate the other items leave.
                rest = sum(item_width(it, 40) for it in items) + 16 if items else 0
                out += sweep_gauge(t, pedals[0], left + 6, 466 - rest - (12 if items else 4), ROWS_TOP, bottom)
                left = 466 - rest
    if view == "mid":
        if curve:
            out.append(control(41, f"Scope|{curve}", (14, 32, 14 + CURVE_W, 32 + CURVE_H), SCOPE.format(pic=base + 8)))
            out += body(t, base, items, 340, 470, ROWS_TOP, bottom, 40, 1)
        elif items:
            rows = 2 if len(items) > 8 else 1
            out += body(t, base, items, left, 466, ROWS_TOP, bottom, 40, rows)
    elif view == "big":
        if curve:
            out.append(control(41, f"Scope|{curve}", (14, 32, 14 + CURVE_BIG_W, 32 + CURVE_H),
                               SCOPE.format(pic=base + 9)))
            out += body(t, base, items, 14, 466, 32 + CURVE_H, bottom, 40, 1)
        elif items:
            rows = 1 if len(items) <= 4 else 2
            knob = 48 if max(len(r) for r in split_rows(items, rows)) <= 6 else 40
            out += body(t, base, items, left, 466, ROWS_TOP, bottom, knob, rows)
    return out


KINDS = {"knob": "eKnob", "switch": "eSwitch", "lamp": "eLamp"}
HEADER_FIELDS = (("edit", "presetNameEdit"), ("menu", "presetMenu"), ("small", "toSmall"), ("mid", "toMid"),
                 ("big", "toBig"), ("delete", "deleteSwitch"), ("onoff", "onOffSwitch"), ("lamp", "onOffLamp"))


def tables():
    """The C++ tables the panel classes bind by: the same data as the skin."""
    out = ["// The effect panels' tables: form, header control IDs and parameter bindings",
           "// of every view. Written by tools/effects-skin/make-effects-skin.py --tables",
           "// from the data that also lays out the skin's forms: edit the script, not this",
           "// file.",
           '#include "src/components/Framework/EffectPanelTables_COMP.h"', "",
           "namespace QZ::VANE::COMP {", "", "namespace {", ""]
    rows = []
    for t in TYPES:
        views = []
        for i, view in enumerate(VIEWS):
            if t["forms"][i] is None or view not in t:
                views.append("PanelTable{.formID = 0, .bindings = {}}")
                continue
            ids, items = view_data(t, view, i)
            bound = [it[:3] for it in items if it[0] in KINDS]
            name = f"k{t['cls']}{view.capitalize()}"
            if bound:
                out.append(f"constexpr PanelBinding {name}[] = {{")
                for kind, cid, what in bound:
                    out.append(f'    {{{cid}, "{what}", ePanelControl::{KINDS[kind]}}},')
                out.append("};")
            fields = [f".formID = {t['forms'][i]}"]
            fields += [f".{cpp} = {ids[key]}" for key, cpp in HEADER_FIELDS if ids.get(key) is not None]
            fields.append(f".bindings = {name}" if bound else ".bindings = {}")
            views.append("PanelTable{" + ", ".join(fields) + "}")
        rows.append((t, views))
    out += ["", "const EffectPanelType kTypes[] = {"]
    for t, views in rows:
        out.append(f'    {{"{t["name"]}", {t["table"]},')
        out.append("     {" + ",\n      ".join(views).replace("\\n", "\n") + "}},")
    out += ["};", "", "} // namespace", "",
            "std::span<const EffectPanelType> effectPanelTypes() { return kTypes; }", "",
            "} // namespace QZ::VANE::COMP", ""]
    return "\n".join(out)


def knob_sizes_used(forms):
    """The knob sizes the forms' knobs have."""
    sizes = set()
    for f in forms:
        for line in f:
            words = line.split()
            if "Selector|VaneSelectorControl" in line and words[3] == "rect":
                sizes.add(int(words[6]) - int(words[4]))
    return sizes


def main():
    import sys
    if sys.argv[1:] == ["--tables"]:
        print(tables(), end="")
        return
    lines = ["# The effects' captions set at 12 pixels.",
             "font 6298 6299 size=12 text=0xFFECE8E0 back=0x00000000", ""]
    lines += ["# Effect panels, written by tools/effects-skin/make-effects-skin.py: edit the",
             "# script and run it again rather than this file.", ""]
    for n, t in enumerate(TYPES):
        base = PICTURE_BASE + 10 * n
        forms = [form(t, base, view, i) for i, view in enumerate(VIEWS) if t["forms"][i] is not None]
        lines += pictures(t, base, n, knob_sizes_used(forms))
        for f in forms:
            lines += f
        lines.append("")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
