#!/usr/bin/python3
"""Draws the program's pictures into res/: the two thank-you pictures
(Image1.png, Image2.png) and the application icon (MainIcon.ico).

The outputs are committed, so the build needs neither this script nor its
tools; run it again only to change the pictures. Needs Debian's python3-pil,
qrencode and fonts-dejavu-core (scripts/install-deps.sh installs them).

    python3 scripts/make-resources.py [OUTPUT_DIR]
"""
import math
import struct
import subprocess
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
PINK = (236, 64, 140, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)

# Each picture: a code that says thank you for a made-up payment service, a
# small photograph in its middle and the service's name beneath it.
PICTURES = [
    ("Image1.png", (446, 484), "Lumipay", "Thank you for supporting Lorvane!"),
    ("Image2.png", (410, 455), "Kivo Wallet", "Thanks a lot for your kind support of Lorvane!"),
]
ICON_SIZES = [128, 64, 48, 32, 16]


def qr_modules(text):
    """The code's modules as rows of booleans (True: dark), quiet zone
    included. The highest error correction lets the photograph cover the
    middle and the code still read."""
    out = subprocess.run(
        ["qrencode", "-l", "H", "-m", "2", "-t", "ASCIIi", "-o", "-", text],
        check=True, capture_output=True, text=True).stdout
    # ASCIIi: two characters per module, "#" for a light one (inverted).
    rows = [line for line in out.split("\n") if line]
    return [[line[i] != "#" for i in range(0, len(line), 2)] for line in rows]


def photograph(size):
    """A small landscape: sky, sun, two hills and a lake, in a white frame."""
    scale = 4
    big = size * scale
    img = Image.new("RGBA", (big, big), WHITE)
    d = ImageDraw.Draw(img)
    frame = big // 14
    inner = big - 2 * frame
    for y in range(inner):
        t = y / inner
        sky = (int(70 + 120 * t), int(130 + 90 * t), int(220 - 20 * t), 255)
        d.line([(frame, frame + y), (frame + inner - 1, frame + y)], fill=sky)
    sun_r = inner // 8
    sx, sy = frame + inner * 0.70, frame + inner * 0.30
    d.ellipse([sx - sun_r * 1.6, sy - sun_r * 1.6, sx + sun_r * 1.6, sy + sun_r * 1.6], fill=(255, 236, 170, 255))
    d.ellipse([sx - sun_r, sy - sun_r, sx + sun_r, sy + sun_r], fill=(255, 200, 40, 255))
    for cx, top, colour in ((0.25, 0.50, (60, 140, 70, 255)), (0.80, 0.58, (40, 110, 55, 255))):
        pts = []
        for i in range(0, 101):
            x = i / 100
            y = top + 0.22 * (1 - math.cos(min(1.0, abs(x - cx) * 2.2) * math.pi)) / 2
            pts.append((frame + x * inner, frame + y * inner))
        pts += [(frame + inner, frame + inner), (frame, frame + inner)]
        d.polygon(pts, fill=colour)
    lake_top = frame + int(inner * 0.78)
    for y in range(lake_top, frame + inner):
        t = (y - lake_top) / max(1, frame + inner - lake_top)
        d.line([(frame, y), (frame + inner - 1, y)], fill=(int(40 + 30 * t), int(100 + 40 * t), int(180 + 30 * t), 255))
    d.rectangle([0, 0, big - 1, big - 1], outline=(200, 200, 200, 255), width=scale)
    return img.resize((size, size), Image.LANCZOS)


def fitted_font(text, max_width, max_height):
    size = max_height
    while size > 8:
        font = ImageFont.truetype(BOLD_FONT, size)
        left, top, right, bottom = font.getbbox(text)
        if right - left <= max_width and bottom - top <= max_height:
            return font
        size -= 1
    return ImageFont.truetype(BOLD_FONT, size)


def thank_you_picture(size, name, message):
    width, height = size
    modules = qr_modules(message)
    count = len(modules)
    text_band = height // 5
    module = min(width - 16, height - text_band - 16) // count
    side = module * count
    left = (width - side) // 2
    top = (height - text_band - side) // 2
    img = Image.new("RGBA", size, WHITE)
    d = ImageDraw.Draw(img)
    for r, row in enumerate(modules):
        for c, dark in enumerate(row):
            if dark:
                x, y = left + c * module, top + r * module
                d.rectangle([x, y, x + module - 1, y + module - 1], fill=BLACK)
    # The photograph covers well under the share of the code that its error
    # correction can restore.
    photo_side = int(side * 0.24)
    photo = photograph(photo_side)
    img.alpha_composite(photo, (left + (side - photo_side) // 2, top + (side - photo_side) // 2))
    font = fitted_font(name, width - 24, int(text_band * 0.72))
    l, t, r, b = font.getbbox(name)
    band_top = top + side
    d.text(((width - (r - l)) // 2 - l, band_top + (height - band_top - (b - t)) // 2 - t), name, font=font, fill=PINK)
    return img


def icon_image(size):
    """A disk (a drive's platter in its case) with a magnifying glass over it,
    drawn large and scaled down for clean edges."""
    scale = 8
    s = size * scale
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = s / 32
    # The drive: a rounded case with a platter.
    d.rounded_rectangle([2 * u, 5 * u, 24 * u, 27 * u], radius=3 * u, fill=(70, 84, 104, 255),
                        outline=(36, 44, 56, 255), width=max(1, int(u)))
    d.ellipse([4.5 * u, 7.5 * u, 21.5 * u, 24.5 * u], fill=(198, 208, 222, 255), outline=(150, 162, 180, 255),
              width=max(1, int(u * 0.6)))
    d.ellipse([11 * u, 14 * u, 15 * u, 18 * u], fill=(90, 104, 124, 255))
    # The magnifier: a thick handle, then the rim and its glass.
    d.line([(22 * u, 22 * u), (29.5 * u, 29.5 * u)], fill=(120, 72, 30, 255), width=int(3.6 * u))
    d.ellipse([11 * u, 11 * u, 26 * u, 26 * u], fill=(40, 40, 46, 255))
    d.ellipse([13 * u, 13 * u, 24 * u, 24 * u], fill=(170, 220, 255, 200))
    d.arc([14.5 * u, 14.5 * u, 22.5 * u, 22.5 * u], 190, 260, fill=(255, 255, 255, 230), width=max(1, int(u)))
    return img.resize((size, size), Image.LANCZOS)


def ico_bytes(images):
    """An .ico of 32-bit uncompressed bitmaps (colour and alpha, with the AND
    mask older systems still read), largest first."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for img in images:
        w, h = img.size
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        px = img.load()
        colour = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = px[x, y]
                colour += bytes((b, g, r, a))
        stride = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(w):
                if px[x, y][3] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            mask += row
        blob = header + colour + mask
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "res"
    out.mkdir(parents=True, exist_ok=True)
    for file_name, size, name, message in PICTURES:
        thank_you_picture(size, name, message).save(out / file_name, format="PNG", optimize=True)
    (out / "MainIcon.ico").write_bytes(ico_bytes([icon_image(s) for s in ICON_SIZES]))


if __name__ == "__main__":
    main()
