#!/usr/bin/python3
# Writes grey-bitmaps.ttf: a tiny outline font whose glyph "A" (a square) also carries an
# embedded 4-bit grey bitmap at 16 pixels per em, so the font loader's handling of bitmaps
# that are neither 1-bit nor 8-bit can be tested. Needs python3-fonttools.
#   make_grey_bitmap_font.py OUT.ttf
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable

PPEM, WIDTH, HEIGHT, DEPTH = 16, 12, 12, 4


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def bitmap_tables():
    row_bytes = (WIDTH * DEPTH + 7) // 8
    image = struct.pack(">BBbbB", HEIGHT, WIDTH, 2, HEIGHT, PPEM) + b"\x55" * (row_bytes * HEIGHT)
    ebdt = struct.pack(">HH", 2, 0) + image
    glyph = 1  # "A" follows ".notdef"
    line = struct.pack(">bbBbbbbbbbbb", 13, -3, PPEM, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    size_at = 8
    array_at = size_at + 48
    subtable = struct.pack(">HHI", 1, 1, 4) + struct.pack(">II", 0, len(image))
    array = struct.pack(">HHI", glyph, glyph, 8)
    size = struct.pack(">IIII", array_at, len(array) + len(subtable), 1, 0) + line + line
    size += struct.pack(">HHBBBb", glyph, glyph, PPEM, PPEM, DEPTH, 1)
    eblc = struct.pack(">HHI", 2, 0, 1) + size + array + subtable
    return eblc, ebdt


def main(out):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({ord("A"): "A"})
    fb.setupGlyf({".notdef": square(0, 0, 0, 0), "A": square(100, 0, 900, 800)})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (1000, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Grey Bitmaps", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.updateHead(created=0, modified=0)  # the same bytes on every run
    eblc, ebdt = bitmap_tables()
    for tag, data in (("EBLC", eblc), ("EBDT", ebdt)):
        table = DefaultTable(tag)
        table.data = data
        fb.font[tag] = table
    fb.save(out)


if __name__ == "__main__":
    main(sys.argv[1])
