#!/usr/bin/env python3
"""Learns which Chinese characters an OCR engine reads as which.

    lookalikes.py READINGS... TABLE

Each READINGS is read_lines.py's file (style fields, line, reading) for the
training lines (near_match_bench --training-requests: text no benchmark query
is made from), or for panels of them read as a block (training_blocks.py).
Each reading is aligned with its line, Chinese characters
only (difflib); a run of characters read as a run of the same length counts
each character read as the one in its place. TABLE is written as C++
initialisers, {read, shown, times, seen}, sorted by the character read:
the GBK codes of the character read and the one the screen showed, how often
that happened and how often the shown character was drawn at all. The
near-match ranking turns them into the chance of the misreading.
"""
import collections
import difflib
import sys


def is_han(c):
    return "\u4e00" <= c <= "\u9fff"


# The tool never takes a number for another (其一 for 其二 is another
# question), so misreadings between numerals are not kept: the same
# numerals as IsNumeral in src/near/comparable_form.h, which checks it.
NUMERALS = set("零一二三四五六七八九十百千万两")


def gbk_unit(c):
    try:
        b = c.encode("gbk")
    except UnicodeEncodeError:
        return None
    return b[0] << 8 | b[1] if len(b) == 2 else None


def main():
    *readings, table = sys.argv[1:]
    seen, misread = collections.Counter(), collections.Counter()
    lines = 0
    for path in readings:
        with open(path, encoding="utf-8") as f:
            for row in f:
                fields = row.rstrip("\n").split("\t")
                if len(fields) != 7:
                    continue
                lines += 1
                shown = "".join(c for c in fields[5] if is_han(c))
                read = "".join(c for c in fields[6] if is_han(c))
                seen.update(shown)
                matcher = difflib.SequenceMatcher(None, shown, read, autojunk=False)
                for op, a0, a1, b0, b1 in matcher.get_opcodes():
                    if op == "replace" and a1 - a0 == b1 - b0:
                        misread.update(zip(shown[a0:a1], read[b0:b1]))
    rows = []
    for (was, now), times in misread.items():
        a, b = gbk_unit(was), gbk_unit(now)
        if a is not None and b is not None and a != b and not (was in NUMERALS and now in NUMERALS):
            rows.append((b, a, times, seen[was]))
    rows.sort()
    with open(table, "w", encoding="ascii") as out:
        out.write("// What tools/nearbench/lookalikes.py learned from tesseract's readings of\n")
        out.write(f"// {lines} drawn lines and panels: {{read, shown, times, seen}}, by the character read.\n")
        out.write("// Made by tools/nearbench/lookalikes.sh; not edited by hand.\n")
        for k in range(0, len(rows), 4):
            out.write(" ".join("{0x%04X, 0x%04X, %d, %d}," % r for r in rows[k:k + 4]) + "\n")
    print(f"lookalikes: {len(rows)} pairs from {lines} lines, {sum(misread.values())} misreadings -> {table}")


if __name__ == "__main__":
    main()
