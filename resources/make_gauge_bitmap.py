#!/usr/bin/env python3
"""Writes gauge_bitmap.bmp, the image of the tessel_quorin gauge's element.

A 10 x 10 black image, bottom-up, 8 bits a pixel with a 256-entry grey
palette (entry i is (i, i, i, 0)), 7874 pixels a metre (200 dpi), rows padded
to 12 bytes. The committed file is the output of this script; run it again
only to reproduce it.
"""
import struct
import sys
from pathlib import Path

WIDTH = 10
HEIGHT = 10
BITS_PER_PIXEL = 8
PIXELS_PER_METRE = 7874
PALETTE_ENTRIES = 256
ROW_BYTES = (WIDTH * BITS_PER_PIXEL + 31) // 32 * 4  # rows padded to 4 bytes

FILE_HEADER_BYTES = 14
INFO_HEADER_BYTES = 40


def bitmap_bytes() -> bytes:
    palette = b"".join(bytes((i, i, i, 0)) for i in range(PALETTE_ENTRIES))
    pixels = bytes(ROW_BYTES * HEIGHT)  # palette index 0, black
    info_header = struct.pack(
        "<IiiHHIIiiII",
        INFO_HEADER_BYTES,
        WIDTH,
        HEIGHT,  # positive: bottom-up
        1,  # planes
        BITS_PER_PIXEL,
        0,  # BI_RGB, no compression
        len(pixels),
        PIXELS_PER_METRE,
        PIXELS_PER_METRE,
        PALETTE_ENTRIES,  # colours used
        0,  # all colours important
    )
    pixel_offset = FILE_HEADER_BYTES + INFO_HEADER_BYTES + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", pixel_offset + len(pixels), 0, 0, pixel_offset)
    return file_header + info_header + palette + pixels


def main() -> int:
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("gauge_bitmap.bmp")
    target.write_bytes(bitmap_bytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
