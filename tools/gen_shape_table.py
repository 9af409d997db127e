#!/usr/bin/python3
# Debian's own python3, which python3-numpy and python3-pil are installed for.
"""Writes src/near/shape_table.inc: which GB2312 ideographs are drawn alike.

An OCR engine misreads a character as one that looks like it (己 for 已, 末
for 未), so the near matches want to know which characters are drawn alike,
whatever engine reads the screen. Reads three faces of Debian's fonts:
WenQuanYi Micro Hei (fonts-wqy-microhei) and Noto Sans and Noto Serif CJK SC
(fonts-noto-cjk); needs python3-pil and python3-numpy.

Each of the 6763 ideographs (lead 0xB0-0xF7, trail 0xA1-0xFE, less D7FA-D7FE)
is drawn in each face, 56 px on 64 x 64, its em box centred, and described
twice:
  - where its strokes run: the picture's gradient split by direction into
    four maps (across, down and the two diagonals), each 16 x 16 and blurred;
  - its grey picture, 32 x 32 and blurred, less its mean.
Two characters' similarity s is the mean over the faces and both descriptions
of their cosine. A character of many strokes resembles many others by this
measure and a simple one few, so s is taken relative to how alike each
character is to its usual neighbours: with m the mean of the two characters'
mean similarity to their NEIGHBOURHOOD nearest,
    likeness = (s - m) / (1 - m),
1 for the same drawing and 0 for a pair as alike as a character's usual
neighbours. Each character keeps its NEAREST most alike characters of
likeness at least ALIKE / 255, and the table holds each such pair once.

The choices are measured against the look-alikes learned from tesseract's
readings (src/near/lookalike_table.inc, tools/nearbench/lookalikes.sh):
--measure prints on stderr how many of the engine's misreadings the table
calls alike, and how many pairs of characters it calls alike at all.

Usage: tools/gen_shape_table.py [--measure] > src/near/shape_table.inc
(about three minutes, most of them in comparing every pair; the output is the
same on every run)
"""
import os
import re
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FACES = [
    ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0),  # WenQuanYi Micro Hei
    ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2),  # Noto Sans CJK SC
    ("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2),  # Noto Serif CJK SC
]
CANVAS = 64
FONT_PX = 56
NEIGHBOURHOOD = 50
NEAREST = 8
# The least likeness kept, in 255ths: the same number as kShapeAlike in
# src/near/shapes.h.
ALIKE = 32
PER_LINE = 5


def ideographs():
    """The GBK codes of the GB2312 ideographs and their text."""
    codes = [lead << 8 | trail for lead in range(0xB0, 0xF8) for trail in range(0xA1, 0xFF)
             if not (lead == 0xD7 and trail >= 0xFA)]
    return codes, [bytes([c >> 8, c & 0xFF]).decode("gb2312") for c in codes]


def draw(chars, path, index):
    """Each character as a CANVAS x CANVAS grey picture, ink 1, paper 0."""
    font = ImageFont.truetype(path, FONT_PX, index=index)
    out = np.empty((len(chars), CANVAS, CANVAS))
    for k, ch in enumerate(chars):
        picture = Image.new("L", (CANVAS, CANVAS), 0)
        ImageDraw.Draw(picture).text((CANVAS // 2, CANVAS // 2), ch, fill=255, font=font, anchor="mm")
        out[k] = np.asarray(picture) / 255.0
    return out


def blur(x, sigma):
    """A Gaussian blur over the last two axes, zero outside."""
    r = int(3 * sigma + 0.5)
    k = np.exp(-np.arange(-r, r + 1) ** 2 / (2 * sigma * sigma))
    k /= k.sum()
    h, w = x.shape[-2:]
    y = np.pad(x, [(0, 0)] * (x.ndim - 2) + [(r, r), (r, r)])
    y = sum(k[i] * y[..., i:i + h, :] for i in range(len(k)))
    return sum(k[i] * y[..., :, i:i + w] for i in range(len(k)))


def shrink(x, factor):
    """Each factor x factor block of the last two axes as its mean."""
    *rest, h, w = x.shape
    return x.reshape(*rest, h // factor, factor, w // factor, factor).mean(axis=(-3, -1))


def unit_rows(x):
    x = x.reshape(len(x), -1)
    return x / np.maximum(np.linalg.norm(x, axis=1, keepdims=True), 1e-12)


def stroke_directions(pictures):
    """Where the strokes run, by direction: four 16 x 16 maps a character."""
    y = blur(pictures, 1.0)
    gy = np.zeros_like(y)
    gx = np.zeros_like(y)
    gy[:, 1:-1, :] = (y[:, 2:, :] - y[:, :-2, :]) / 2
    gx[:, :, 1:-1] = (y[:, :, 2:] - y[:, :, :-2]) / 2
    strength = np.hypot(gx, gy)
    angle = np.arctan2(gy, gx) % np.pi
    maps = []
    for d in range(4):
        # Each edge is shared between the two nearest of the four directions.
        off = np.abs((angle - d * np.pi / 4 + np.pi / 2) % np.pi - np.pi / 2)
        share = np.clip(1 - off / (np.pi / 4), 0, None)
        maps.append(blur(shrink(strength * share, CANVAS // 16), 1.0))
    return unit_rows(np.stack(maps, axis=1))


def grey_picture(pictures):
    """The blurred 32 x 32 picture less its mean, so the cosine is a correlation."""
    y = blur(shrink(pictures, CANVAS // 32), 1.0).reshape(len(pictures), -1)
    return unit_rows(y - y.mean(axis=1, keepdims=True))


def likeness(chars):
    """The likeness of every pair of characters, as a matrix."""
    parts = []
    for path, index in FACES:
        pictures = draw(chars, path, index)
        parts += [stroke_directions(pictures), grey_picture(pictures)]
    x = np.concatenate(parts, axis=1) / np.sqrt(len(parts))
    s = x @ x.T
    np.fill_diagonal(s, -np.inf)
    usual = -np.sort(np.partition(-s, NEIGHBOURHOOD, axis=1)[:, :NEIGHBOURHOOD], axis=1).mean(axis=1)
    np.fill_diagonal(s, 1.0)
    m = (usual[:, None] + usual[None, :]) / 2
    s -= m
    s /= 1 - m
    return s


def alike_pairs(like):
    """{(a, b): likeness in 255ths} for a < b, the table's pairs."""
    pairs = {}
    for a, row in enumerate(like):
        near = np.flatnonzero(row >= (ALIKE - 0.5) / 255)
        near = near[near != a]
        q = np.rint(row[near] * 255).astype(int)
        for b, v in sorted(zip(near.tolist(), q.tolist()), key=lambda bv: (-bv[1], bv[0]))[:NEAREST]:
            if v >= ALIKE:
                pairs[min(a, b), max(a, b)] = v
    return pairs


OPPOSITES = ("大小 多少 高低 长短 早晚 前后 上下 左右 东西 南北 快慢 远近 冷热 轻重 深浅 内外 "
             "古今 先后 真假 对错 正反 新旧 强弱 胜负").split()


def measure(codes, chars, pairs):
    """How the table does against the misreadings tesseract makes often."""
    where = {c: k for k, c in enumerate(codes)}
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "bank", "lookalike_table.inc")
    with open(table, encoding="ascii") as f:
        rows = re.findall(r"\{0x([0-9A-F]{4}), 0x([0-9A-F]{4}), (\d+), (\d+)\}", f.read())
    misread = {}
    for read, shown, times, seen in rows:
        read, shown, times, seen = int(read, 16), int(shown, 16), int(times), int(seen)
        if times >= 2 and times / (seen + 1) >= 0.02 and read in where and shown in where:
            key = tuple(sorted((where[read], where[shown])))
            misread[key] = misread.get(key, 0) + times
    called = [key in pairs for key in misread]
    weight = sum(misread.values())
    n = len(codes)
    say = lambda text: print(text, file=sys.stderr)
    say(f"pairs kept: {len(pairs)}")
    say(f"tesseract's misreadings called alike: {sum(called) / len(called):.1%} of {len(called)} pairs, "
        f"{sum(t for key, t in misread.items() if key in pairs) / weight:.1%} of {weight} weighted by times")
    say(f"pairs of characters called alike: {len(pairs) / (n * (n - 1) / 2):.3%}")
    alike = [w for w in OPPOSITES if tuple(sorted((chars.index(w[0]), chars.index(w[1])))) in pairs]
    say(f"opposites called alike: {' '.join(alike) or 'none'}")


def main():
    codes, chars = ideographs()
    pairs = alike_pairs(likeness(chars))
    if "--measure" in sys.argv[1:]:
        measure(codes, chars, pairs)
    w = sys.stdout.write
    w("// Which GB2312 ideographs are drawn alike: {a, b, likeness in 255ths}, a < b,\n")
    w(f"// each character's {NEAREST} most alike of at least {ALIKE}/255.\n")
    w("// Generated by tools/gen_shape_table.py from Debian's CJK fonts; not edited by hand.\n")
    rows = ["{0x%04X, 0x%04X, %d}," % (codes[a], codes[b], v) for (a, b), v in sorted(pairs.items())]
    for k in range(0, len(rows), PER_LINE):
        w(" ".join(rows[k:k + PER_LINE]) + "\n")


if __name__ == "__main__":
    main()
