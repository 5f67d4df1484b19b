"""Advance widths of the skin's caption typeface, DejaVu Sans, read from the
TrueType file itself (cmap format 4 and hmtx), so the skin's generators can
size a caption's label before the compiler sets it."""
import struct

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


class Font:
    """Advance widths of DejaVu Sans (cmap format 4 and hmtx), as FreeType sets them."""

    def __init__(self, path):
        data = open(path, "rb").read()
        tables = {}
        count = struct.unpack(">H", data[4:6])[0]
        for i in range(count):
            tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode()] = offset
        self.units = struct.unpack(">H", data[tables["head"] + 18:tables["head"] + 20])[0]
        metrics = struct.unpack(">H", data[tables["hhea"] + 34:tables["hhea"] + 36])[0]
        hmtx = tables["hmtx"]
        self.advance = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        self.cmap = self._cmap(data, tables["cmap"])

    @staticmethod
    def _cmap(data, base):
        count = struct.unpack(">H", data[base + 2:base + 4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
            sub = base + offset
            if platform == 3 and encoding == 1 and struct.unpack(">H", data[sub:sub + 2])[0] == 4:
                segs = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
                at = lambda k, j: struct.unpack(">H", data[sub + 14 + k * 2 * segs + (2 if k else 0) + 2 * j:
                                                            sub + 16 + k * 2 * segs + (2 if k else 0) + 2 * j])[0]
                mapping = {}
                for j in range(segs):
                    end, start, delta, ro = at(0, j), at(1, j), at(2, j), at(3, j)
                    for c in range(start, min(end, 0x7E) + 1):
                        if ro == 0:
                            mapping[c] = (c + delta) & 0xFFFF
                        else:
                            where = sub + 14 + 3 * 2 * segs + 2 + 2 * j + ro + 2 * (c - start)
                            g = struct.unpack(">H", data[where:where + 2])[0]
                            mapping[c] = (g + delta) & 0xFFFF if g else 0
                return mapping
        raise SystemExit("no Unicode cmap in the font")

    def width(self, text, px):
        total = 0
        for ch in text:
            g = self.cmap.get(ord(ch), 0)
            total += int(self.advance[min(g, len(self.advance) - 1)] * px / self.units + 0.5)
        return total + 1
