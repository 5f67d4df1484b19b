#!/usr/bin/env python3
"""Lays out the amplifier and drive pedal panels of skin/src/amps.skin and
skin/src/pedals.skin in place: the plate's knobs, switches, lamps and the
footswitch in balanced rows spread over the whole plate, the main gain and
master knobs larger, captions in mixed case in the 13-pixel caption fonts,
and the same header on every panel. Control IDs, classes and records other
than rectangles, knob pictures, caption fonts and caption texts are kept,
and a second run changes nothing.

    tools/gear-skin/layout-gear-skin.py skin/src/amps.skin skin/src/pedals.skin

The style it follows is written in docs/skin.md ("The gear panels").
"""
import re
import sys

sys.dont_write_bytecode = True  # no cache files in the tree
from skinfont import FONT_FILE, Font  # noqa: E402

CAPTION_PX = 13
CAPTION_H = 16          # the caption label's height
CAPTION_GAP = 6         # the least room between two captions
PLATE_LEFT, PLATE_RIGHT = 16, 464   # where cells may lie (the screws stay clear)
ROW_TOP = 42            # below the logo line
KNOB_SIZES = (44, 40)   # a regular knob, larger first; on crowded panels 40
# The main gain and master knobs: larger by a step (crowded panels: the regular strip).
MAIN_SIZE = {44: 52, 40: 44}
MAIN_ID_OFFSET = 100    # the large knob strip of knob picture P is P + 100
DENSE_ID_OFFSET = 150   # a crowded panel's knob strip of P is P + 150
SWITCH_W, SWITCH_H = 36, 16
LAMP = 14
FOOTSWITCH = 40
FOOTSWITCH_ID = 65190
DARK_CAPTION_FONT = 6296   # replaces the editor's TrueType 37, which it sets at 10 pixels

# Captions where the panel has room for the whole word.
LONG = {"PRES": "Presence", "RESP": "Response", "VOL": "Volume", "DIST": "Distortion", "SUST": "Sustain",
        "NORM": "Normal", "BRILL": "Brilliant", "VINT": "Vintage", "REV": "Reverb", "VIB": "Vibrato"}
# Old captions renamed.
RENAME = {"DPT": "DEPTH", "GEQ EQ": "GRAPHIC"}
# Captions for crowded panels.
SHORT = {"P.BASS": "Pre Lo", "P.MID Q": "Pre Q", "P.MID F": "Pre F", "P.TREB": "Pre Hi"}
# The mains frequency's switch beside its knob: the switch shows 60 Hz when on.
SWITCH_CAPTIONS = {"POWER": "60 Hz"}
# The drive pedals' lamp lights as hard as the pedal's clipping stage is
# driven: its caption says so.
LAMP_CAPTION = "Clip"
MAIN_CAPTIONS = ("GAIN", "PRE AMP", "MASTER", "DRIVE", "DIST", "FUZZ", "SUST", "BOOST", "VOL")


FONT = Font(FONT_FILE)


def caption_case(text):
    words = []
    for word in text.split(" "):
        if re.fullmatch(r"\d+|[A-Z]|EQ", word):
            words.append(word)
        elif word == "KHZ":
            words.append("kHz")
        elif word == "HZ":
            words.append("Hz")
        else:
            words.append(".".join(p[:1] + p[1:].lower() for p in word.split(".")))
    return " ".join(words)


RECT = re.compile(r"rect (\d+) (\d+) (\d+) (\d+)")


class Control:
    def __init__(self, line):
        self.line = line
        self.words = line.split()
        self.id = int(self.words[1])
        self.cls = self.words[2].split("|")[0]
        self.rect = tuple(map(int, RECT.search(line).groups()))
        pic = re.search(r" pic (\d+)", line)
        self.pic = int(pic.group(1)) if pic else None
        text = re.search(r'"([^"]*)"', line)
        self.text = text.group(1) if text else ""

    def with_rect(self, l, t, r, b):
        self.rect = (l, t, r, b)
        self.line = RECT.sub("rect %d %d %d %d" % self.rect, self.line, count=1)

    def with_pic(self, pic):
        self.pic = pic
        self.line = re.sub(r" pic \d+", " pic %d" % pic, self.line, count=1)

    def with_caption(self, text, font, align=1):
        self.text = text
        self.line = re.sub(r'textpanel 0 0 0 \d+ \d 1 "[^"]*"', 'textpanel 0 0 0 %d %d 1 "%s"' % (font, align, text),
                           self.line, count=1)


class Item:
    """A control on the plate with its caption below it."""

    def __init__(self, control, caption):
        self.control = control
        self.caption = caption
        self.kind = ("foot" if control.id == FOOTSWITCH_ID else "switch" if control.cls == "Switch"
                     else "lamp" if control.pic == 6199 else "knob")
        self.main = False

    def size(self, knob):
        if self.kind == "knob":
            return MAIN_SIZE[knob] if self.main else knob
        return {"switch": SWITCH_W, "lamp": LAMP, "foot": FOOTSWITCH}[self.kind]

    def words(self):
        if self.caption is None:
            return []
        short = self.caption.text_upper
        if self.kind == "switch" and short in SWITCH_CAPTIONS:
            return [SWITCH_CAPTIONS[short]]
        if self.kind == "lamp":
            return [LAMP_CAPTION]
        options = [caption_case(short)]
        if short in LONG:
            options.insert(0, LONG[short])
        if short in SHORT:
            options.append(SHORT[short])
        return options

    def min_width(self, knob):
        words = self.words()
        text = min((FONT.width(w, CAPTION_PX) for w in words), default=0)
        return max(self.size(knob), text + CAPTION_GAP)


def rows_for(items, knob, columns_right=0):
    """Balanced rows (sizes differ by one at most) whose cells fit the plate, or None."""
    width = PLATE_RIGHT - PLATE_LEFT - columns_right
    for count in range(1, len(items) + 1):
        base, extra = divmod(len(items), count)
        rows, at = [], 0
        for k in range(count):
            n = base + (1 if k < extra else 0)
            rows.append(items[at:at + n])
            at += n
        if all(sum(i.min_width(knob) for i in row) <= width for row in rows):
            return rows
    return None


def row_height(row, knob):
    return max(i.size(knob) for i in row) + 1 + CAPTION_H


def place_row(row, knob, top, left, right):
    """Cells share the width in proportion to their least width; each control
    is centred in its cell on the row's centre line, its caption under the row."""
    tallest = max(i.size(knob) for i in row)
    centre = top + tallest / 2
    caption_top = top + tallest + 1
    need = [i.min_width(knob) for i in row]
    slack = (right - left - sum(need)) / len(row)
    x = float(left)
    for item, w in zip(row, need):
        cell = w + slack
        cx = x + cell / 2
        s = item.size(knob)
        h = SWITCH_H if item.kind == "switch" else s
        l, t = int(round(cx - s / 2)), int(round(centre - h / 2))
        item.control.with_rect(l, t, l + s, t + h)
        if item.caption is not None:
            text = next((w_ for w_ in item.words() if FONT.width(w_, CAPTION_PX) + CAPTION_GAP <= cell),
                        item.words()[-1])
            cl, cr = int(round(x + CAPTION_GAP / 2)), int(round(x + cell - CAPTION_GAP / 2))
            item.caption.with_rect(cl, caption_top, cr, caption_top + CAPTION_H)
            item.caption.with_caption(text, item.caption.font)
        x += cell


def place_column(switches, bottom):
    """Switches stacked at the plate's right end, each caption left of its
    switch; answers the column's width."""
    texts = [min(sw.words(), key=lambda w: FONT.width(w, CAPTION_PX)) for sw in switches]
    caption_w = max(FONT.width(t, CAPTION_PX) for t in texts) + 2
    width = caption_w + 4 + SWITCH_W + CAPTION_GAP
    step = (bottom - ROW_TOP) / len(switches)
    for k, (sw, text) in enumerate(zip(switches, texts)):
        cy = ROW_TOP + step * (k + 0.5)
        t = int(round(cy - SWITCH_H / 2))
        sw.control.with_rect(PLATE_RIGHT - SWITCH_W, t, PLATE_RIGHT, t + SWITCH_H)
        l = PLATE_RIGHT - SWITCH_W - 4 - caption_w
        ct = int(round(cy - CAPTION_H / 2))
        sw.caption.with_rect(l, ct, l + caption_w, ct + CAPTION_H)
        sw.caption.with_caption(text, sw.caption.font, 2)
    return width


def plate_bottom(controls):
    plate = next(c for c in controls if c.id == 65000)
    return plate.rect[3] - 3


def layout(form, controls, knob_pictures):
    height = int(form[3])
    if height <= 40:
        return
    bottom = plate_bottom(controls)
    items, by_id = [], {c.id: c for c in controls}
    plate_controls = [c for c in controls if c.rect[1] >= 18 and c.id not in (65000, 65001)]
    captions = [c for c in plate_controls if c.cls == "Label" and 65100 <= c.id < 65190]
    bodies = [c for c in plate_controls if not (c.cls == "Label" and 65100 <= c.id < 65190)]
    for control, caption in zip([b for b in bodies if b.id != FOOTSWITCH_ID], captions):
        items.append(Item(control, caption))
    foot = by_id.get(FOOTSWITCH_ID)
    knobs = [i for i in items if i.kind == "knob"]
    second = next((k for k in knobs[1:] if k.caption.text_upper in MAIN_CAPTIONS), None)
    available = bottom - ROW_TOP
    switches = [i for i in items if i.kind == "switch"]
    for knob, column in [(k, False) for k in KNOB_SIZES] + [(k, True) for k in KNOB_SIZES]:
        if column and not switches:
            break
        # The first knob is the main one, with the gain or master after it
        # where the panel is not crowded.
        for k in knobs:
            k.main = k is knobs[0] or (k is second and knob == KNOB_SIZES[0])
        for with_foot in ((True, False) if foot else (False,)):
            cells = [i for i in items if not (column and i.kind == "switch")] + ([Item(foot, None)] if with_foot else [])
            right = PLATE_RIGHT - (place_column(switches, bottom) if column else 0)
            rows = rows_for(cells, knob, PLATE_RIGHT - right)
            if rows is None:
                continue
            total = sum(row_height(r, knob) for r in rows)
            if total > available:
                continue
            gap = (available - total) / (len(rows) + 1) if len(rows) > 1 else 0
            top = ROW_TOP + gap
            for row in rows:
                place_row(row, knob, int(round(top)), PLATE_LEFT, right)
                top += row_height(row, knob) + gap
            if not with_foot and foot is not None:
                controls.remove(foot)
            assign_knobs(items, knob, knob_pictures)
            return
    raise SystemExit("form %s: the plate's controls do not fit" % form[1])


def base_knob(pic):
    """The knob picture P a strip was derived from."""
    return pic - DENSE_ID_OFFSET if pic >= 5600 + DENSE_ID_OFFSET else pic - MAIN_ID_OFFSET if pic >= 5700 else pic


def assign_knobs(items, knob, knob_pictures):
    """Regular panels: knobs P (44 px), main knobs P + 100 (52 px); crowded
    panels: knobs P + 150 (40 px), main knobs P."""
    for item in items:
        if item.kind != "knob":
            continue
        base = base_knob(item.control.pic)
        if knob == KNOB_SIZES[0]:
            pic = base + MAIN_ID_OFFSET if item.main else base
        else:
            pic = base if item.main else base + DENSE_ID_OFFSET
        knob_pictures[pic] = (base, item.size(knob))
        item.control.with_pic(pic)


# The header, the same on every panel: the on/off switch at the left end
# (the panel's name after it where the header shows one), and packed from
# the right edge the view buttons ("-" smaller, "+" larger) and delete
# ("x"), the preset menu ("v") and the preset name.
HEADER_ORDER = {"-": 0, "+": 1, "x": 2}
HEADER_LEFT, HEADER_RIGHT = 10, 466
BUTTON_W, MENU_W, NAME_W, ON_W = 20, 18, 100, 44
LOGO_GAP = 8


def header(controls, height):
    small = height <= 40
    row = [c for c in controls if c.rect[1] < 18 or small]
    top = 13 if small else 2
    buttons = sorted((c for c in row if c.cls == "Switch" and c.text in HEADER_ORDER),
                     key=lambda c: HEADER_ORDER[c.text])
    x = HEADER_RIGHT
    for c in reversed(buttons):
        c.with_rect(x - BUTTON_W, top, x, top + 14)
        x -= BUTTON_W + 4
    x -= 2
    for cls, width, gap in (("ButtonMenu", MENU_W, 2), ("TextEdit", NAME_W, 10)):
        for c in (c for c in row if c.cls == cls):
            c.with_rect(x - width, top, x, top + 14)
            x -= width + gap
    # The on/off switch at the left end, as every panel's; on the small
    # plate the name follows it.
    for c in (c for c in row if c.cls == "Switch" and c.text == "ON"):
        c.with_rect(HEADER_LEFT, top, HEADER_LEFT + ON_W, top + 14)
        if small:
            for logo in (l for l in controls if l.id == 65001):
                l, t, r, b = logo.rect
                left = HEADER_LEFT + ON_W + LOGO_GAP
                logo.with_rect(left, t, left + r - l, b)


def main(paths):
    for path in paths:
        lines = open(path).read().split("\n")
        knob_pictures = {}
        out, form, controls = [], None, []

        def flush():
            if form is not None:
                header(controls, int(form[3]))
                layout(form, controls, knob_pictures)
                out.extend(c.line for c in controls)

        for line in lines:
            words = line.split()
            if words and words[0] == "control" and form is not None:
                c = Control(line)
                c.text_upper = c.text.upper()
                c.font = DARK_CAPTION_FONT
                m = re.search(r'textpanel 0 0 0 (\d+) \d 1 "', line)
                if m:
                    font = int(m.group(1))
                    c.font = DARK_CAPTION_FONT if font == 37 else font
                    c.text_upper = restore_upper(c.text)
                controls.append(c)
                continue
            if words and words[0] == "form":
                flush()
                form, controls = words, []
            elif form is not None and controls and (not words or words[0] != "background"):
                flush()
                form, controls = None, []
            out.append(line)
        flush()
        out = with_knob_pictures(out, knob_pictures)
        open(path, "w").write("\n".join(out))


def restore_upper(text):
    """The caption's short upper-case name, whatever case it was written in."""
    for short, long in list(LONG.items()) + list(SHORT.items()) + list(SWITCH_CAPTIONS.items()):
        if text == long:
            return short
    return RENAME.get(text.upper(), text.upper())


def with_knob_pictures(lines, used):
    """Defines the knob strips the forms use after their base picture P, each
    with P's finish: P at the regular size, P + 100 large, P + 150 small."""
    result = []
    for line in lines:
        w = line.split()
        if len(w) > 4 and w[0] == "picture" and w[2] == "knob":
            pid = int(w[1])
            if base_knob(pid) != pid:
                continue
            result.append(resized(line, pid, KNOB_SIZES[0]))
            for p, (b, s) in sorted(used.items()):
                if b == pid and p != pid:
                    result.append(resized(line, p, s))
            continue
        result.append(line)
    return result


def resized(line, pid, size):
    w = line.split(" ")
    w[1], w[3], w[4] = str(pid), str(size), str(size)
    return " ".join(w)


if __name__ == "__main__":
    main(sys.argv[1:])
