#!/usr/bin/env python3
"""What the OCR engine does to the lines it reads: a summary of READINGS.

    engine_errors.py READINGS [EXAMPLES]

READINGS is read_lines.py's file (style fields, line, reading). Each reading
is aligned with its line character by character (difflib); the differences
are counted by what they are: a space put in, punctuation in the other width
or read as something else, a Chinese character read as another (a look-alike),
dropped, or added. The most frequent of each are printed with examples.
"""
import collections
import difflib
import sys
import unicodedata

FULL_TO_HALF = {chr(c): chr(c - 0xFEE0) for c in range(0xFF01, 0xFF5F)}
FULL_TO_HALF.update({"　": " ", "“": '"', "”": '"', "‘": "'", "’": "'", "。": ".", "、": ","})


def is_han(c):
    return "\u4e00" <= c <= "\u9fff"


def is_punct(c):
    return unicodedata.category(c).startswith("P") or unicodedata.category(c).startswith("S")


def comparable(text):
    text = "".join(FULL_TO_HALF.get(c, c) for c in text)
    return "".join(c.lower() for c in text if c.isalnum())


def classify(line, reading):
    """Yields (what, example) for each difference."""
    matcher = difflib.SequenceMatcher(None, line, reading, autojunk=False)
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op == "equal":
            continue
        was, now = line[a0:a1], reading[b0:b1]
        half = "".join(FULL_TO_HALF.get(c, c) for c in was)
        if not was and now.strip() == "":
            yield "space put in", "(between %r and %r)" % (line[max(0, a0 - 1):a0], line[a0:a0 + 1])
        elif was and half.replace(" ", "") == now.replace(" ", ""):
            yield "full-width forms read half width (spaces aside)", f"{was} -> {now}"
        elif was and all(is_punct(c) or c.isspace() for c in was + now):
            yield "punctuation read as other punctuation", f"{was} -> {now or '(nothing)'}"
        elif op == "replace" and len(was) == len(now) and all(is_han(c) for c in was):
            for c, n in zip(was, now):
                if c != n:
                    yield "Chinese character read as another", f"{c} -> {n}"
        elif op == "delete":
            yield ("Chinese character dropped" if any(is_han(c) for c in was) else "other character dropped"), was
        elif op == "insert":
            yield "character added", now.strip() or now
        else:
            yield "run read as a run of another length", f"{was} -> {now}"


def main():
    path = sys.argv[1]
    shown = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    lines = right = 0
    kinds = collections.Counter()
    examples = collections.defaultdict(collections.Counter)
    lines_with = collections.Counter()
    by_size, by_effect = collections.defaultdict(list), collections.defaultdict(list)
    with open(path, encoding="utf-8") as f:
        for row in f:
            fields = row.rstrip("\n").split("\t")
            if len(fields) != 7:
                continue
            line, reading = fields[5], fields[6]
            lines += 1
            ok = comparable(line) == comparable(reading)
            right += ok
            by_size[int(fields[1])].append(ok)
            by_effect[fields[4]].append(ok)
            seen = set()
            for what, example in classify(line, reading):
                kinds[what] += 1
                examples[what][example] += 1
                seen.add(what)
            for what in seen:
                lines_with[what] += 1
    if not lines:
        print(f"engine_errors: no readings in {path}")
        return
    print(f"the engine's readings: {lines} lines, {100 * right / lines:.1f}% read right in comparable form "
          "(half width, no punctuation or spaces)")
    print("  read right by size: " + ", ".join(f"{k} px {100 * sum(v) / len(v):.0f}%" for k, v in sorted(by_size.items())))
    print("  read right by effect: " + ", ".join(f"{k} {100 * sum(v) / len(v):.0f}%" for k, v in sorted(by_effect.items())))
    for what, n in kinds.most_common():
        common = ", ".join(f"{e} ({k})" for e, k in examples[what].most_common(shown))
        print(f"  {what}: {n} times in {100 * lines_with[what] / lines:.1f}% of lines; e.g. {common}")


if __name__ == "__main__":
    main()
