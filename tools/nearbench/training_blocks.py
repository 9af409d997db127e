#!/usr/bin/env python3
"""Panels of training text, for learning what an engine misreads in a block.

    training_blocks.py LINE_REQUESTS BLOCK_REQUESTS COUNT

LINE_REQUESTS is near_match_bench's --training-requests file: text no
benchmark query is made from, each line with the style it is drawn in.
BLOCK_REQUESTS gets COUNT panels in read_lines.py's --block format, drawn as
the options benchmark draws a question: the text wrapped at the panel's
width, and four options under it (pieces of the next lines) with a marker
form and a layout of its own. The engine reads a block worse than a line,
and otherwise than a line; lookalikes.py learns from both readings.
"""
import random
import sys

MARKERS = [
    ["A.", "B.", "C.", "D."], ["A．", "B．", "C．", "D．"], ["A、", "B、", "C、", "D、"],
    ["A:", "B:", "C:", "D:"], ["A：", "B：", "C：", "D："], ["A)", "B)", "C)", "D)"],
    ["(A)", "(B)", "(C)", "(D)"], ["（A）", "（B）", "（C）", "（D）"], ["Ａ．", "Ｂ．", "Ｃ．", "Ｄ．"],
    ["Ａ、", "Ｂ、", "Ｃ、", "Ｄ、"],
]


def main():
    lines_path, blocks_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(lines_path, encoding="utf-8") as f:
        rows = [row.rstrip("\n").split("\t") for row in f if row.strip()]
    rows = [r for r in rows if len(r) == 6 and "\\" not in r[5]]
    rng = random.Random(20261213)  # a panel is the same from run to run, so its reading is cached
    out = []
    for k in range(min(count, len(rows) // 5)):
        style, text = rows[5 * k][:5], rows[5 * k][5]
        width = 12 + rng.randrange(9)
        panel = [text[i:i + width] for i in range(0, len(text), width)]
        options = []
        for other in rows[5 * k + 1:5 * k + 5]:
            piece = "".join(c for c in other[5] if "\u4e00" <= c <= "\u9fff")
            length = min(len(piece), 2 + rng.randrange(8))
            start = rng.randrange(len(piece) - length + 1) if piece else 0
            options.append(piece[start:start + length] or "甲")
        form = MARKERS[rng.randrange(len(MARKERS))]
        options = [marker + option for marker, option in zip(form, options)]
        between = "    " if rng.randrange(2) else "　　"
        layout = rng.randrange(3)
        if layout == 0:
            panel += options
        elif layout == 1:
            panel += [options[0] + between + options[1], options[2] + between + options[3]]
        else:
            panel.append(between.join(options))
        out.append("\t".join(style + ["\\n".join(panel)]) + "\n")
    with open(blocks_path, "w", encoding="utf-8") as f:
        f.writelines(out)
    print(f"training_blocks: {len(out)} panels -> {blocks_path}")


if __name__ == "__main__":
    main()
