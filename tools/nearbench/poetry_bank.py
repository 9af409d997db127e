#!/usr/bin/env python3
"""Builds the real-text bank the near-match benchmark measures on.

The text is the chinese-poetry collection from the npm registry (Tang and
Song poems, Song ci, Yuan qu, the Book of Songs, the Analects, Mencius and
other classics), turned into simplified characters by Debian's opencc (t2s).
Only characters GBK holds are kept, as the tool's banks are GBK.

Writes, under OUT (build/bench-data):
  poetry-bank.txt    400,000 entries in the bank's plain form ("#" between
                     entries, CR LF ending each line), UTF-8; the first
                     100,000 are the 100k bank
  poetry-absent.txt  entries from poems the bank does not hold, same form
  poetry-stats.txt   what the bank is made of
A stamp of this script and the package version keeps a second run from
building it again.

Entries, in one fixed shuffled order (seed 20261212):
  poems and ci      title line, author line, the body's lines (at most 24)
  passages          a paragraph of a classic under its book and chapter
  questions         "X"的下一句是什么？ 答案：Y, "X"出自哪首诗？, 《T》的作者是谁？
                    made from poems and ci of the collection
  repetitions       an earlier entry again with other punctuation (half
                    width, spaces, none), with its lines run together, or
                    with one character of another edition's reading
The collection repeats itself too: the same poem in 全唐诗 and 唐诗三百首,
many poems called 无题 or 春日, hundreds of ci to one tune, a question
such as 《无题》的作者是谁？ with several answers.
"""
import hashlib
import json
import os
import random
import re
import subprocess
import sys

PACKAGE = "chinese-poetry@2.0.1"
SEED = 20261212
BANK_ENTRIES = 400000
ABSENT_ENTRIES = 20000
MOST_BODY_LINES = 24


def package_dir(out):
    root = os.path.join(out, "npm")
    pkg = os.path.join(root, "node_modules", "chinese-poetry")
    if not os.path.exists(os.path.join(pkg, "package.json")):
        os.makedirs(root, exist_ok=True)
        print(f"poetry_bank: npm install {PACKAGE}", flush=True)
        subprocess.run(["npm", "install", "--prefix", root, "--no-audit", "--no-fund", "--loglevel=error", PACKAGE],
                       check=True)
    return os.path.join(pkg, "dist")


def name_of(path):
    return os.path.basename(path)


def text_list(value):
    if isinstance(value, str):
        return [value]
    if isinstance(value, list):
        return [v for v in value if isinstance(v, str)]
    return []


def records(dist):
    """(collection, title, author, lines) for every poem or passage."""
    sources = []
    for sub, kind in (("quantangshi", "shi"), ("songci", "ci"), ("yuanqu", "qu"), ("shijing", "shi"),
                      ("chuci", "shi"), ("caocaoshiji", "shi"), ("nalanxingde", "ci"),
                      ("wudaishici/huajianji", "ci"), ("wudaishici/nantang", "ci"),
                      ("lunyu", "passage"), ("sishuwujing", "passage"), ("youmengying", "passage")):
        folder = os.path.join(dist, sub)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".json") and not name.startswith(("author", "intro", "表面")):
                sources.append((sub, kind, os.path.join(folder, name)))
    for sub, kind, path in sources:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for item in data if isinstance(data, list) else [data]:
            if not isinstance(item, dict):
                continue
            lines = text_list(item.get("paragraphs")) or text_list(item.get("content")) or text_list(item.get("para"))
            title = item.get("title") or item.get("rhythmic") or item.get("chapter") or ""
            author = item.get("author") or ""
            if kind == "passage":
                book = {"lunyu": "论语", "youmengying": "幽梦影"}.get(sub) or {"mengzi.json": "孟子"}.get(name_of(path), "")
                for line in lines:
                    yield ("passage", book, title if isinstance(title, str) else "", [line])
            elif lines and isinstance(title, str) and isinstance(author, str):
                yield (kind, title, author, lines)


CLEAN = re.compile(r"\s+")


def simplified(raw_path, simp_path):
    subprocess.run(["opencc", "-c", "t2s.json", "-i", raw_path, "-o", simp_path], check=True)


def gbk_only(text):
    try:
        text.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False


CLAUSE = re.compile(r"[^，。；？！、：]+[，。；？！、：]?")


def clauses(line):
    return [c for c in CLAUSE.findall(line) if len(c.rstrip("，。；？！、：")) >= 4]


HALF = str.maketrans({"，": ",", "。": ".", "；": ";", "？": "?", "！": "!", "：": ":", "“": '"', "”": '"',
                      "《": "<", "》": ">", "、": ","})


def other_punctuation(entry, rng):
    mode = rng.randrange(3)
    if mode == 0:
        return entry.translate(HALF)
    if mode == 1:
        return re.sub(r"[，。；？！、：]", " ", entry)
    return re.sub(r"[，。；？！、：“”《》]", "", entry)


def lines_run_together(entry):
    lines = entry.split("\r\n")
    return lines[0] + "\r\n" + "".join(lines[1:-1]) + "\r\n"


def another_reading(entry, characters, rng):
    # Editions differ in the text, not in the answer mark.
    text_end = entry.find(" 答案：") % (len(entry) + 1)
    positions = [k for k, c in enumerate(entry[:text_end]) if "\u4e00" <= c <= "\u9fff"]
    if len(positions) < 8:
        return None
    k = positions[len(positions) // 3 + rng.randrange(len(positions) - len(positions) // 3)]
    return entry[:k] + rng.choice(characters) + entry[k + 1:]


def poem_entry(kind, title, author, body, rng):
    body = body[:MOST_BODY_LINES]
    head = title if kind != "passage" else "·".join(p for p in (title, author) if p)
    if kind == "passage":
        return head + "\r\n" + "".join(l + "\r\n" for l in body)
    if rng.randrange(5) == 0:
        return f"《{title}》{author}\r\n" + "".join(l + "\r\n" for l in body)
    return f"{title}\r\n{author}\r\n" + "".join(l + "\r\n" for l in body)


def question_entry(title, author, body, rng):
    parts = [c for line in body for c in clauses(line)]
    shape = rng.randrange(4)
    if shape == 0 and len(parts) >= 2:
        k = rng.randrange(len(parts) - 1)
        return f"“{parts[k].rstrip('，。；？！、：')}”的下一句是什么？ 答案：{parts[k + 1].rstrip('，。；？！、：')}\r\n"
    if shape == 1 and parts:
        return f"“{rng.choice(parts).rstrip('，。；？！、：')}”出自哪首诗？ 答案：《{title}》{author}\r\n"
    if shape == 2 and len(parts) >= 2:
        k = rng.randrange(len(parts) - 1)
        return f"“{parts[k]}{parts[k + 1].rstrip('，。；？！、：')}”的作者是谁？ 答案：{author}\r\n"
    return f"《{title}》的作者是谁？ 答案：{author}\r\n"


def build(out):
    dist = package_dir(out)
    raw = os.path.join(out, "poetry-raw.tsv")
    simp = os.path.join(out, "poetry-simplified.tsv")
    with open(raw, "w", encoding="utf-8") as f:
        for kind, title, author, lines in records(dist):
            fields = [kind, title, author] + lines
            f.write("\t".join(CLEAN.sub("", x) for x in fields) + "\n")
    print("poetry_bank: opencc t2s", flush=True)
    simplified(raw, simp)

    poems, passages, dropped = [], [], 0
    with open(simp, encoding="utf-8") as f:
        for row in f:
            kind, title, author, *lines = row.rstrip("\n").split("\t")
            lines = [l for l in lines if l]
            text = title + author + "".join(lines)
            if not lines or "#" in text or "□" in text or "�" in text or not gbk_only(text):
                dropped += 1
                continue
            (passages if kind == "passage" else poems).append((kind, title, author, lines))
    os.remove(raw)
    os.remove(simp)

    rng = random.Random(SEED)
    rng.shuffle(poems)
    rng.shuffle(passages)
    absent, poems = poems[:ABSENT_ENTRIES], poems[ABSENT_ENTRIES:]
    characters = sorted({c for _, t, _, ls in poems[:20000] for c in t + "".join(ls) if "\u4e00" <= c <= "\u9fff"})

    entries, made = [], {"poems and ci": 0, "passages": 0, "questions": 0, "other punctuation": 0,
                         "lines run together": 0, "another reading": 0}
    next_poem = next_passage = 0
    while len(entries) < BANK_ENTRIES:
        roll = rng.randrange(100)
        if roll < 12 and len(entries) > 100:
            earlier = entries[rng.randrange(len(entries))]
            if roll < 6:
                entries.append(other_punctuation(earlier, rng))
                made["other punctuation"] += 1
            elif roll < 9 and earlier.count("\r\n") > 2:
                entries.append(lines_run_together(earlier))
                made["lines run together"] += 1
            elif roll >= 9:
                variant = another_reading(earlier, characters, rng)
                if variant:
                    entries.append(variant)
                    made["another reading"] += 1
        elif roll < 36:
            kind, title, author, lines = poems[rng.randrange(len(poems))]
            entries.append(question_entry(title, author, lines, rng))
            made["questions"] += 1
        elif roll < 40 and next_passage < len(passages):
            entries.append(poem_entry(*passages[next_passage], rng))
            next_passage += 1
            made["passages"] += 1
        else:
            if next_poem == len(poems):
                raise SystemExit("poetry_bank: the collection holds too few poems")
            entries.append(poem_entry(*poems[next_poem], rng))
            next_poem += 1
            made["poems and ci"] += 1
    absent_entries = [poem_entry(*p, rng) for p in absent]

    with open(os.path.join(out, "poetry-bank.txt.tmp"), "w", encoding="utf-8", newline="") as f:
        f.write("#".join(entries))
    with open(os.path.join(out, "poetry-absent.txt"), "w", encoding="utf-8", newline="") as f:
        f.write("#".join(absent_entries))
    with open(os.path.join(out, "poetry-stats.txt"), "w", encoding="utf-8") as f:
        f.write(f"{PACKAGE}: {len(poems) + len(absent)} poems and ci, {len(passages)} passages kept; "
                f"{dropped} dropped (characters GBK lacks, or marked lost)\n")
        f.write("bank of %d entries: %s\n" % (len(entries), ", ".join(f"{v} {k}" for k, v in made.items())))
        f.write(f"poems held out for lines the bank does not hold: {len(absent_entries)}\n")
    os.replace(os.path.join(out, "poetry-bank.txt.tmp"), os.path.join(out, "poetry-bank.txt"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "build/bench-data"
    os.makedirs(out, exist_ok=True)
    with open(__file__, "rb") as f:
        stamp = hashlib.sha1(f.read() + PACKAGE.encode()).hexdigest()
    stamp_path = os.path.join(out, "poetry-bank.stamp")
    bank = os.path.join(out, "poetry-bank.txt")
    if os.path.exists(bank) and os.path.exists(stamp_path) and open(stamp_path).read().strip() == stamp:
        return
    build(out)
    with open(stamp_path, "w") as f:
        f.write(stamp + "\n")
    with open(os.path.join(out, "poetry-stats.txt"), encoding="utf-8") as f:
        sys.stdout.write(f.read())


if __name__ == "__main__":
    main()
