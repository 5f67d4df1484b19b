#!/usr/bin/env python3
"""Writes skin/src/cabinets.skin: the cabinet head's small panel (form 33)
and its mid and big panel (form 59), and the cabinet panel (form 9 while
another cabinet follows, form 60 for the last of the run), in the gear
language of the amplifiers: black tolex covering, a cream brushed plate with
screws, the name set as a logo, 44-pixel knobs with an eleven-mark scale
(the head's master 52), 13-pixel captions in mixed case and the header every
panel has: on/off at the left end, the rest packed from the right edge.

    tools/gear-skin/make-cabinets-skin.py > skin/src/cabinets.skin

Control IDs, classes and the cabinet pictures (cabinet-pictures.skin: 5900
cabinets, 5901 microphones, 5902 positions) are the panels' own; the
companion labels the panels hide with their controls carry no text.
"""

import os
import sys

sys.dont_write_bytecode = True  # no cache files in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skinfont import FONT_FILE, Font  # noqa: E402

FONT = Font(FONT_FILE)
CAPTION_PX = 13
CAPTION_FONT = 6296  # amps.skin: dark ink for light plates
SECTION_FONT = 6296

COVERING, PLATE, SMALL_PLATE, KNOB, MAIN_KNOB, LOGO, ON, BUTTON, MENU, LEFT, RIGHT, WELL = (
    5965, 5966, 5967, 5960, 5968, 5969, 5962, 5970, 5961, 5963, 5964, 5971)

PICTURES = f"""picture {COVERING} panel 480 48 material=tolex face=0xFF1A1918 bevel=0 tile=1 resize=hv seed=5965
picture {PLATE} panel 468 96 material=brushed face=0xFFCDBF9E bevel=3 radius=3 screws=2.5 inset=7 tile=1 resize=hv fixed=14,14,14,14 seed=5966
picture {SMALL_PLATE} panel 468 32 material=brushed face=0xFFCDBF9E bevel=2 radius=3 seed=5967
picture {LOGO} logo 200 20 text="CABINET HEAD" font=DejaVuSans-Bold.ttf size=16 spacing=1 face=0xFF3A2E20 fill=0xFF1C140C dark=0x60FFFFFF
picture {KNOB} knob 44 44 frames=64 face=0xFF1A1816 rim=0xFF2C2824 mark=0xFFF4ECDC style=skirt scale=11 scalecolour=0xFF2A2018
picture {MAIN_KNOB} knob 40 40 frames=64 face=0xFF1A1816 rim=0xFF2C2824 mark=0xFFF4ECDC style=skirt scale=11 scalecolour=0xFF2A2018
picture {ON} button 44 14 frames=7 states=2 style=push face=0xFF2A2622 lamp=0xFFFFA030
picture {BUTTON} button 44 16 frames=7 states=2 style=push face=0xFF2A2622 lamp=0xFFFFA030
picture {MENU} button 40 16 frames=4 resize=hv fixed=4,4,4,4 face=0xFF3A342C
picture {LEFT} arrow 18 16 frames=4 dir=left face=0xFF3A342C
picture {RIGHT} arrow 18 16 frames=4 dir=right face=0xFF3A342C
picture {WELL} panel 96 72 face=0xFF2A2520 bevel=2 radius=2 dark=0x80FFFFFF light=0x80000000"""

SWITCH_TAIL = "u32 0 bool {auto} bool 1 bool 1 bool 1 bool 1 u32 0 u32 0 u32 0 bool 0 str \"\""


def control(cid, cls, rect, fields, transparent=False):
    l, t, r, b = rect
    return f"control {cid} {cls} rect {l} {t} {r} {b}{' transparent=1' if transparent else ''} : {fields}"


def header_button(cid, rect, glyph):
    return control(cid, "Switch|HintSwitch", rect,
                   f'u32 10 textpanel 3 0 2040 1 1 1 "{glyph}" 0 0 0 0 ' + SWITCH_TAIL.format(auto=0))


def on_switch(cid, rect):
    return control(cid, "Switch|VaneSwitchControl", rect,
                   f'u32 10 textpanel 2 0 {ON} 1 1 1 "ON" 1 11 0 0 ' + SWITCH_TAIL.format(auto=1))


def menu(cid, rect, text="v", picture=2040, borders="0 0", align=1):
    return control(cid, "ButtonMenu", rect,
                   f'u32 10 textpanel 3 0 {picture} 1 {align} 1 "{text}" {borders} 0 0 ' + SWITCH_TAIL.format(auto=0) +
                   f' u32 2 u8 {1 if text == "" else 0} popup ""')


def edit(cid, rect):
    return control(cid, "TextEdit", rect, 'u32 6 textpanel 1 0xFF202226 0 1 0 1 "" 4 4 2 2 u8 0 u8 0 u8 0 u8 0 u8 0')


def label(cid, rect, text, font=CAPTION_FONT, align=1):
    return control(cid, "Label", rect, f'u32 2 textpanel 0 0 0 {font} {align} 1 "{text}" 0 0 0 0 u32 0',
                   transparent=True)


def hidden(cid, x, y):
    """A companion label the panel hides with its control: no text, a pixel."""
    return control(cid, "Label", (x, y, x + 1, y + 1), 'u32 2 textpanel 0 0 0 1 1 1 "" 0 0 0 0 u32 0', transparent=True)


def knob(cid, cx, top, size, picture=KNOB, steps=100, maximum=1065353216, cls="Selector|VaneSelectorControl"):
    half = size // 2
    return control(cid, cls, (cx - half, top, cx + half, top + size),
                   f"u32 12 u32 1 pic {picture} panel 0 0 0 u32 0 u32 {maximum} u32 {steps} bool 1 bool 1 bool 0 "
                   "bool 0 u32 0 u32 1065353216 u32 8 s32 2 s32 2 bool 0 u32 0x3E4CCCCD u32 0 u32 0")


def caption(cid, cx, top, text, half):
    assert FONT.width(text, CAPTION_PX) <= 2 * half, text
    return label(cid, (cx - half, top, cx + half, top + 16), text)


def covering(form, w, h, small=False, bottom_gap=6):
    out = [f"form {form} {w} {h}", f"background 3 0xFF1A1918 {COVERING}"]
    if small:
        out.append(control(65000, "Label", (6, 4, w - 6, h - 4),
                           f'u32 2 textpanel 2 0xFFCDBF9E {SMALL_PLATE} 1 1 1 "" 0 0 0 0 u32 0'))
    else:
        out.append(control(65000, "Label", (6, 18, w - 6, h - bottom_gap),
                           f'u32 2 textpanel 3 0xFFCDBF9E {PLATE} 1 1 1 "" 0 0 0 0 u32 0'))
    return out


def logo(picture, rect):
    return control(65001, "Label", rect, f'u32 2 textpanel 2 0 {picture} 33 0 1 "" 0 0 0 0 u32 0', transparent=True)


# The header, as on every panel: the on/off switch at the left end, and
# packed from the right edge the view button and delete, the preset menu
# and the preset name (the cabinet: its add button).
HEADER_LEFT, ON_W = 10, 44
ADD_W = 76


def head_small():
    out = covering(33, 480, 40, small=True)
    top = 13
    out.append(on_switch(37, (HEADER_LEFT, top, HEADER_LEFT + ON_W, top + 14)))
    out.append(logo(LOGO, (HEADER_LEFT + ON_W + 8, 10, HEADER_LEFT + ON_W + 208, 30)))
    out += [header_button(9, (446, top, 466, top + 14), "x"), header_button(1, (422, top, 442, top + 14), "+"),
            menu(16, (400, top, 418, top + 14)), edit(23, (298, top, 398, top + 14))]
    return out


def head_mid():
    # The rack's places of the panels below fix the head's height (76): its
    # plate reaches the panel's lower edge, the knobs are the crowded
    # panels' 40 pixels.
    out = covering(59, 480, 76, bottom_gap=1)
    out.append(logo(LOGO, (22, 21, 222, 41)))
    top = 2
    out += [on_switch(37, (HEADER_LEFT, top, HEADER_LEFT + ON_W, top + 14)),
            header_button(9, (446, top, 466, top + 14), "x"), header_button(1, (422, top, 442, top + 14), "-"),
            menu(16, (400, top, 418, top + 14)), edit(26, (296, top, 396, top + 14))]
    out.append(label(65002, (22, 44, 222, 60), "up to eight miked cabinets"))
    # The master, the volume learn switch and the meters.
    out += [knob(6, 262, 20, 40, MAIN_KNOB), caption(65003, 262, 59, "Master", 40)]
    out.append(control(112, "Switch|VaneSwitchControl", (330, 32, 374, 48),
                       f'u32 10 textpanel 2 0 {BUTTON} 1 1 1 "Learn" 1 13 0 0 ' + SWITCH_TAIL.format(auto=1)))
    out.append(caption(65004, 352, 59, "Auto Volume", 46))
    out.append(control(65006, "Label", (414, 22, 446, 58), 'u32 2 textpanel 1 0xFF141210 0 1 1 1 "" 0 0 0 0 u32 0'))
    out.append(control(51, "Generic|LevelMeter", (420, 25, 428, 55), ""))
    out.append(control(52, "Generic|LevelMeter", (432, 25, 440, 55), ""))
    out.append(caption(65005, 430, 59, "Out", 20))
    return out


def cabinet(form, last):
    """The cabinet panel; the last of the run takes form 60's control IDs."""
    names_cab, numbers_cab = (99, 98) if last else (98, 103)
    names_pos = 74 if last else 102
    prev_mic = 89 if last else 71
    del_right = 71 if last else 99
    out = covering(form, 480, 196, bottom_gap=1)
    top = 2
    # The header: on/off at the left end; delete at the right, the button
    # that adds another cabinet before it (where the other panels have their
    # preset name), each with the companions the panel hides with it.
    add = (446 - 4 - ADD_W, top, 446 - 4, top + 14)
    out += [on_switch(15, (HEADER_LEFT, top, HEADER_LEFT + ON_W, top + 14)),
            header_button(9, (446, top, 466, top + 14), "x"),
            control(10, "Switch|HintSwitch", add,
                    f'u32 10 textpanel 3 0 {MENU} 1 1 1 "Add Cabinet" 0 0 0 0 ' + SWITCH_TAIL.format(auto=0))]
    out += [hidden(70, 444, 17), hidden(del_right, 445, 17), hidden(73, HEADER_LEFT + 2, 17),
            hidden(75, HEADER_LEFT + 3, 17), hidden(72, add[0] - 2, 17)]
    # Three sections: the cabinet, the microphone, the position; each its
    # picture, its knob and step buttons, its name and number menus.
    sections = [
        # title, x0, x1, picture control, picture rect, knob, caption, arrows, menus
        ("Cabinet", 14, 206, (7, "Selector|ResizableSelectorControl", 5900, 1103626240, 25), (15, 40, 111, 112),
         97, "Model", (57, 56), (names_cab, numbers_cab, 14, 150, 154, 206)),
        ("Microphone", 218, 342, (12, "Selector", 5901, 1091567616, 9), (220, 44, 260, 84),
         95, "Mic", (prev_mic, 60), (51, 100, 218, 302, 306, 342)),
        ("Position", 354, 466, (8, "Selector", 5902, 1086324736, 6), (354, 44, 410, 84),
         96, "Pos", (58, 59), (names_pos, 101, 354, 430, 434, 466)),
    ]
    caption_ids = iter(range(65100, 65200))
    for title, x0, x1, (pid, pcls, ppic, pmax, psteps), prect, kid, kname, arrows, menus in sections:
        out.append(label(next(caption_ids), (x0, 20, x1, 36), title, SECTION_FONT, 0))
        if pid == 7:
            out.append(control(65011, "Label", (prect[0] - 2, prect[1] - 1, prect[2] + 2, prect[3] + 1),
                               f'u32 2 textpanel 3 0 {WELL} 1 1 1 "" 0 0 0 0 u32 0'))
            rect = (prect[0] - 1, prect[1], prect[2] + 1, prect[3])
        else:
            rect = prect
        out.append(control(pid, pcls, rect,
                           f"u32 12 u32 1 pic {ppic} panel 0 0 0 u32 0 u32 {pmax} u32 {psteps} bool 1 bool 1 bool 0 "
                           "bool 0 u32 0 u32 1065353216 u32 8 s32 2 s32 2 bool 0 u32 0x3E4CCCCD u32 0 u32 0"))
        kx = (rect[2] + x1) // 2 + 2
        out.append(knob(kid, kx, 38, 44))
        out.append(caption(next(caption_ids), kx, 82, kname, 24))
        out.append(control(arrows[0], "Switch|HintSwitch", (kx - 20, 99, kx - 2, 115),
                           f'u32 10 textpanel 2 0 {LEFT} 1 1 1 "" 0 0 0 0 ' + SWITCH_TAIL.format(auto=0)))
        out.append(control(arrows[1], "Switch|HintSwitch", (kx + 2, 99, kx + 20, 115),
                           f'u32 10 textpanel 2 0 {RIGHT} 1 1 1 "" 0 0 0 0 ' + SWITCH_TAIL.format(auto=0)))
        names, numbers, n0, n1, m0, m1 = menus
        out.append(menu(names, (n0, 117, n1, 133), "", MENU, "4 4", 1))
        out.append(menu(numbers, (m0, 117, m1, 133), "", MENU, "4 4", 1))
    for cid, x in ((65040, 211), (65041, 347)):
        out.append(control(cid, "Label", (x, 22, x + 1, 133), 'u32 2 textpanel 1 0x60000000 0 1 1 1 "" 0 0 0 0 u32 0'))
    out.append(control(65042, "Label", (14, 137, 466, 138), 'u32 2 textpanel 1 0x60000000 0 1 1 1 "" 0 0 0 0 u32 0'))
    # The cabinet's knobs and the phase switch in one row; "Distance" (hidden
    # for a lone cabinet) comes last, so a lone cabinet's row keeps no gap.
    row = [(4, "Size"), (14, "Volume"), (18, "Pan"), (20, "Air"), (23, "Bass"), (25, "Treble"), (27, "Phase"),
           (22, "Distance")]
    # Each cell as wide as its knob or caption needs plus an equal share of
    # the room left.
    need = [max(40, FONT.width(name, CAPTION_PX)) + 8 for _, name in row]
    share = (466 - 14 - sum(need)) / len(row)
    x = 14.0
    for (cid, name), width in zip(row, need):
        cell = width + share
        cx, half = int(x + cell / 2), int(cell / 2) - 3
        x += cell
        if cid == 27:
            out.append(control(27, "Switch|VaneSwitchControl", (cx - 18, 152, cx + 18, 168),
                               f'u32 10 textpanel 2 0 5973 1 1 1 "" 0 0 0 0 ' + SWITCH_TAIL.format(auto=1)))
            out.append(caption(next(caption_ids), cx, 179, "Phase", half))
            continue
        out.append(knob(cid, cx, 140, 40, MAIN_KNOB))
        cap_id = 65 if cid == 22 else next(caption_ids)
        out.append(caption(cap_id, cx, 179, name, half))
        if cid == 22:
            out.append(hidden(84, cx - 20, 139))
    return out


def main():
    lines = ["# The cabinet head and its cabinets, written by",
             "# tools/gear-skin/make-cabinets-skin.py: edit the script and run it again",
             "# rather than this file. The head's small panel (form 33, 480 x 40), its mid",
             "# and big panel (form 59, 480 x 120) with the master, the volume learn switch",
             "# and two output meters; the cabinet panel (form 9 while another cabinet",
             "# follows, form 60 for the last of the run, 480 x 216): the cabinet,",
             "# microphone and position pictures with knobs, step buttons and name and",
             "# number menus above the row of the cabinet's knobs. Black tolex with a",
             "# cream brushed plate, as the amplifiers; the pictures are",
             "# cabinet-pictures.skin's.", ""]
    lines += PICTURES.split("\n")
    lines.append("picture 5973 button 36 16 frames=7 states=2 style=toggle face=0xFFD8DCE0")
    for title, form in (("CABINET HEAD, small", head_small()), ("CABINET HEAD, mid and big", head_mid()),
                        ("CABINET, followed by another", cabinet(9, False)),
                        ("CABINET, the last of the run", cabinet(60, True))):
        lines += ["", f"# {title}"] + form
    print("\n".join(lines))


if __name__ == "__main__":
    main()
