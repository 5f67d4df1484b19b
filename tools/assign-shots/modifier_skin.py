#!/usr/bin/env python3
"""Writes skin/src/modifiers.skin: the modifiers' panels (forms 345, 367,
368, 373, 374, 379, 380, 391, 392, 413, 414). Run from the repository root
after changing a layout; the written file is the source the skin compiler
reads."""

BG = "0xFF2E3238"
HEAD = "0xFF3A3F47"

def label(cid, r, text, font=1, align=0, panel="0 0 0"):
    return f'control {cid} Label rect {r} transparent=1 : u32 2 textpanel {panel} {font} {align} 1 "{text}" 0 0 0 0 u32 0'

def band(cid, r, colour):
    return f'control {cid} Label rect {r} : u32 2 textpanel 1 {colour} 0 1 0 1 "" 0 0 0 0 u32 0'

def button(cid, r, text, toggle=0, cls="HintSwitch"):
    return (f'control {cid} Switch|{cls} rect {r} : u32 10 textpanel 3 0 4222 1 1 1 "{text}" 0 0 0 0 u32 0 '
            f'bool {toggle} bool 1 bool 1 bool 1 bool 1 u32 0 u32 0 u32 0 bool 0 str ""')

def led(cid, r):
    return (f'control {cid} Switch|VaneSwitchControl rect {r} : u32 10 textpanel 2 0 2010 1 1 1 "" 0 0 0 0 u32 0 '
            f'bool 0 bool 0 bool 0 bool 0 bool 1 u32 3 u32 0 u32 0 bool 0 str ""')

def knob(cid, r, cls="VaneSelectorControl", pic=2002, minimum="0", maximum="1065353216", steps=100, anim=1,
         vertical=1):
    return (f'control {cid} Selector|{cls} rect {r} : u32 12 u32 1 pic {pic} panel 0 0 0 u32 {minimum} '
            f'u32 {maximum} u32 {steps} bool {anim} bool {vertical} bool 0 bool 0 u32 0 u32 1065353216 u32 8 '
            f's32 2 s32 2 bool 0 u32 0x3E4CCCCD u32 0 u32 0')

def number(cid, r, low, high):
    return (f'control {cid} ValueEdit|VaneValueEdit rect {r} : u32 5 textpanel 1 0xFF202226 0 35 1 1 "" 2 2 1 1 '
            f'bool 1 bool 0 s32 0 u32 0x3F800000 bool 1 u32 1 s32 {low} s32 {high} str "%d" u8 0')

def value(cid, r, fmt):
    return (f'control {cid} ValueEdit rect {r} : u32 5 textpanel 1 0xFF202226 0 35 2 1 "" 2 2 1 1 '
            f'bool 1 bool 0 s32 0 u32 0x3F800000 bool 1 u32 0 u32 0xC7C34F80 u32 0x4974240 str "{fmt}" u8 0')

def rect(x, y, w, h):
    return f"{x} {y} {x + w} {y + h}"

def small(form, title):
    out = [f"form {form} 480 24", f"background 1 {HEAD} 0",
           led(37, rect(6, 7, 10, 10)),
           label(60, rect(22, 5, 200, 14), title, 14),
           button(3, rect(380, 3, 42, 18), "OPEN"),
           button(9, rect(428, 3, 42, 18), "DEL")]
    return out

def header(title, big_switch=None, target=None):
    out = [f"background 1 {BG} 0", band(60, rect(0, 0, 480, 24), HEAD),
           led(49, rect(6, 7, 10, 10)),
           label(61, rect(22, 5, 120, 14), title, 14),
           f'control 31 TextEdit rect {rect(150, 4, 120, 16)} : u32 6 textpanel 1 0xFF202226 0 1 0 1 "" 3 3 1 1 u8 0 u8 0 u8 0 u8 0 u8 0',
           (f'control 16 ButtonMenu rect {rect(272, 4, 18, 16)} : u32 10 textpanel 3 0 4222 1 1 1 "v" 0 0 0 0 u32 0 '
            f'bool 0 bool 1 bool 1 bool 1 bool 1 u32 0 u32 0 u32 0 bool 0 str "" u32 2 u8 0 u32 6 u32 0 u32 0 u32 0 '
            f'u32 0 bool 0 u32 0 u32 0 u32 1 u32 0'),
           button(1, rect(380, 3, 42, 18), "SMALL"),
           button(9, rect(428, 3, 42, 18), "DEL")]
    if big_switch:
        out.append(button(big_switch, rect(332, 3, 42, 18), "BIG"))
    # The modulation controls on the right: meter, drag switch, target menu.
    out += [f"control 51 Generic|ModulationLevelMeter rect {rect(462, 32, 8, 80)} :",
            button(5, rect(402, 32, 54, 22), "DRAG", 0, "DragDropConnectionSwitch"),
            button(target, rect(402, 60, 54, 22), "TARGETS", 0, "ModConnectionTargetMenu"),
            label(62, rect(394, 86, 70, 12), "MODULATION", 1, 1)]
    return out

forms = []
# LFO
lfo = ["form 379 480 120"] + header("LFO", target=20)
lfo += [knob(97, rect(20, 40, 16, 16), "OneArmedBanditControl", 2030, "0", "0x40800000", 4, 1, 0),
        button(117, rect(14, 62, 14, 14), "<"), button(116, rect(30, 62, 14, 14), ">"),
        label(70, rect(8, 80, 50, 12), "WAVE", 1, 1),
        knob(55, rect(70, 40, 24, 24)), label(71, rect(60, 68, 44, 12), "RATE", 1, 1),
        knob(54, rect(120, 40, 24, 24)), label(72, rect(106, 68, 52, 12), "PHASE", 1, 1)]
for i, (cid, text) in enumerate([(113, "INVERT"), (114, "SYNC"), (115, "TRIGGER"), (118, "AUTO")]):
    x = 180 + i * 52
    lfo += [led(cid, rect(x + 16, 44, 10, 10)), label(73 + i, rect(x, 58, 44, 12), text, 1, 1)]
forms.append(lfo)
forms.append(small(380, "LFO"))

# Step sequencer: mid 391 and big 413
def sequencer(form, big):
    out = [f"form {form} 480 {150 if big else 120}"] + header("STEP SEQUENCER", None if big else 33, 3)
    ids = {n: (123 + n if n <= 4 else 107 + n if n <= 12 else 108 + n if n <= 15 else 120) for n in range(1, 17)}
    for n in range(1, 17):
        x = 10 + (n - 1) * 22
        out.append(led(ids[n], rect(x + 2, 40, 16, 16)))
        out.append(label(200 + n, rect(x, 58, 20, 10), str(n), 1, 1))
    out.append(band(4 if big else 8, rect(10, 36, 20, 2), "0xFFDD9156"))
    out += [led(128, rect(10, 78, 10, 10)), label(80, rect(24, 77, 50, 12), "LEGATO")]
    for i, (cid, text) in enumerate([(132, "1/4"), (131, "1/8"), (130, "1/16"), (129, "1/32")]):
        out += [led(cid, rect(90 + i * 40, 78, 10, 10)), label(81 + i, rect(102 + i * 40, 77, 28, 12), text)]
    steps, inc = (33, 34) if big else (35, 32)
    out += [button(24, rect(260, 76, 16, 14), "-"), number(steps, rect(278, 76, 28, 14), 1, 16),
            button(inc, rect(308, 76, 16, 14), "+"), label(85, rect(330, 77, 40, 12), "STEPS")]
    if big:
        for i, (cid, text) in enumerate([(54, "WIDTH"), (55, "ATTACK"), (56, "DECAY"), (57, "OFFSET")]):
            out += [knob(cid, rect(20 + i * 60, 100, 24, 24)), label(90 + i, rect(8 + i * 60, 126, 48, 12), text, 1, 1)]
    return out
forms.append(sequencer(391, False))
forms.append(sequencer(413, True))
forms.append(small(392, "STEP SEQUENCER"))

# Analog sequencer 345
ana = ["form 345 480 120"] + header("ANALOG SEQUENCER", target=3)
for n in range(1, 17):
    cid = 58 if n == 1 else 59 if n == 16 else 58 + n
    ana.append(knob(cid, rect(10 + (n - 1) * 22, 30, 8, 50), pic=2020, steps=32))
ana.append(band(8, rect(16, 82, 6, 3), "0xFFDD9156"))
for i, (cid, text) in enumerate([(132, "1/4"), (131, "1/8"), (130, "1/16"), (129, "1/32")]):
    ana += [led(cid, rect(10 + i * 40, 96, 10, 10)), label(81 + i, rect(22 + i * 40, 95, 28, 12), text)]
ana += [knob(55, rect(180, 90, 24, 24)), label(86, rect(172, 80, 40, 10), "SLIDE", 1, 1),
        button(24, rect(260, 94, 16, 14), "-"), number(33, rect(278, 94, 28, 14), 1, 16),
        button(32, rect(308, 94, 16, 14), "+"), label(85, rect(330, 95, 40, 12), "STEPS")]
forms.append(ana)
forms.append(small(414, "ANALOG SEQUENCER"))

# Envelope 367
env = ["form 367 480 200"] + header("ENVELOPE", target=4)
env += ["control 3 Generic|MultiStepEnvelope rect 8 30 396 150 :"]
row = [(18, "POINT"), (21, "TIME"), (22, "LEVEL"), (20, "SLOPE")]
for i, (cid, text) in enumerate(row):
    x = 8 + i * 62
    env += [label(100 + i, rect(x, 156, 58, 10), text), value(cid, rect(x, 168, 56, 14), "%.2f" if cid != 18 else "%.0f")]
env += [button(19, rect(258, 154, 48, 14), "SLIDE"), button(47, rect(258, 170, 48, 14), "GRID", 1),
        button(52, rect(312, 154, 22, 14), "+"), button(53, rect(312, 170, 22, 14), "-"),
        label(104, rect(340, 156, 30, 10), "PTS"), label(123, rect(370, 156, 30, 10), "0", 35),
        label(105, rect(340, 170, 30, 10), "MS"), label(125, rect(364, 170, 40, 10), "0.00", 35)]
for i, (cid, text) in enumerate([(6, "TRIGGER"), (48, "LOOP"), (50, "RELEASE"), (118, "AUTO")]):
    env += [led(cid, rect(412, 112 + i * 20, 10, 10)), label(110 + i, rect(424, 111 + i * 20, 54, 12), text)]
forms.append(env)
forms.append(small(368, "ENVELOPE"))

# Input level follower 373
fol = ["form 373 480 120"] + header("INPUT LEVEL", target=3)
for i, (cid, text) in enumerate([(55, "VOLUME"), (54, "OFFSET"), (84, "ATTACK"), (85, "DECAY")]):
    fol += [knob(cid, rect(30 + i * 70, 44, 24, 24)), label(70 + i, rect(14 + i * 70, 72, 56, 12), text, 1, 1)]
forms.append(fol)
forms.append(small(374, "INPUT LEVEL"))

with open("skin/src/modifiers.skin", "w") as out:
    out.write("# The modifiers' panels: LFO 379/380, step sequencer 391/413/392, analog\n"
              "# sequencer 345/414, envelope 367/368, input level 373/374. Written by\n"
              "# tools/assign-shots/modifier_skin.py.\n")
    for form in forms:
        out.write("\n" + "\n".join(form) + "\n")
