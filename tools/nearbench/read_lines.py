#!/usr/bin/env python3
"""Draws question lines as a game draws them and has a real OCR engine read them.

    read_lines.py REQUESTS READINGS
    read_lines.py --block REQUESTS READINGS
    read_lines.py --local-engine EXE REQUESTS READINGS

REQUESTS is what the near-match benchmark asks for (near_match_bench
--ocr-requests): UTF-8 lines of font, size, text colour, panel colour,
effect and the line itself, tab-separated. Each line is drawn with
ImageMagick's /usr/bin/convert in that font (Debian's CJK fonts), at that
size in pixels, on a panel of that colour, then blurred, given noise or
saved as a rough JPEG when the effect says so; tesseract (chi_sim, one line:
--psm 7) reads it back.

READINGS holds every reading ever made, the request's six fields and the
reading, tab-separated; it is the cache: a line already read in that style is
not drawn or read again. Two tesseract processes run at once, each on a batch
of pictures, so the engine's model loads once a batch.

With --block a request is a block of lines, a question with its options
under it (the options benchmark, bench/options_bench.cpp): its line breaks
are written as \\n and its backslashes as \\\\, it is drawn as one picture
and read as a block (--psm 6), and its reading is the lines read, written
the same way.

With --local-engine the tool's own engine reads the lines instead: EXE is
bench/local_ocr_read_lines.exe of the win64 build, run under Wine
(tools/wine-run.sh) on the pictures turned into 24-bit BMP files, and a
reading is what the tool would search (its engine reads as a block of lines
and the search box takes the first two).
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time
import zlib

CONVERT = "/usr/bin/convert"  # the real ImageMagick, whatever else PATH holds
BATCH = 40
WORKERS = 2
EFFECTS = {
    "plain": [],
    "blur": ["-blur", "0x0.7"],
    "noise": ["-attenuate", "0.4", "+noise", "Gaussian"],  # seeded by the request, see draw()
    "jpeg": ["-quality", "35"],
}


PSM = "7"  # one line; --block reads a block of lines (6)
LOCAL_ENGINE = None  # --local-engine: the tool's engine instead of tesseract
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine-run.sh")


def decode_block(text):
    """A block's text from its request field: \\n a line break, \\\\ a backslash."""
    out, k = [], 0
    while k < len(text):
        if text[k] == "\\" and k + 1 < len(text):
            out.append("\n" if text[k + 1] == "n" else text[k + 1])
            k += 2
        else:
            out.append(text[k])
            k += 1
    return "".join(out)


def encode_block(lines):
    return "\\n".join(line.replace("\\", "\\\\") for line in lines)


def label_text(line):
    # ImageMagick reads % as an escape in label text and @ at the start as a file name.
    text = line.replace("\\", "\\\\").replace("%", "%%")
    return " " + text if text.startswith("@") else text


def draw(requests, folder):
    """One convert call draws the whole batch; returns the picture paths."""
    args, paths = [CONVERT, "-respect-parentheses"], []
    for k, (font, size, fg, bg, effect, line) in enumerate(requests):
        path = os.path.join(folder, f"{k}.{'jpg' if effect == 'jpeg' else 'png'}")
        text = label_text(decode_block(line) if PSM == "6" else line)
        args += ["(", "-background", bg, "-fill", fg, "-font", font, "-density", "72", "-pointsize", size,
                 "label:" + text, "-bordercolor", bg, "-border", "8x5"]
        # The noise comes from a seed of the request's own, so a picture is the
        # same whatever batch draws it.
        seed = ["-seed", str(zlib.crc32("\t".join((font, size, fg, bg, effect, line)).encode()))]
        args += seed + EFFECTS[effect] + ["-write", path, "+delete", ")"]
        paths.append(path)
    subprocess.run(args + ["xc:", "null:"], check=True)
    return paths


def tesseract(paths, folder):
    listing = os.path.join(folder, "pictures.txt")
    with open(listing, "w") as f:
        f.write("".join(p + "\n" for p in paths))
    base = os.path.join(folder, "read")
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    subprocess.run(["tesseract", listing, base, "--psm", PSM, "-l", "chi_sim"], check=True, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(base + ".txt", encoding="utf-8", errors="replace") as f:
        pages = f.read().split("\f")
    if pages and not pages[-1].strip() and len(pages) == len(paths) + 1:
        pages.pop()
    return pages


def one_line(page):
    return " ".join(page.replace("\t", " ").split("\n")).strip()


def block_lines(page):
    """The lines of a block's reading, blank ones left out, as the service returns them."""
    lines = [line.replace("\t", " ").strip() for line in page.split("\n")]
    return encode_block([line for line in lines if line])


def local_engine(paths, folder):
    """The tool's engine on the pictures as 24-bit BMP files; one reading each."""
    bmps = []
    for k, path in enumerate(paths):
        bmp = os.path.join(folder, f"{k}.bmp")
        subprocess.run([CONVERT, path, "-alpha", "off", "-type", "TrueColor", "BMP3:" + bmp], check=True)
        bmps.append("Z:" + bmp.replace("/", "\\"))
    listing = os.path.join(folder, "pictures.txt")
    with open(listing, "w") as f:
        f.write("".join(p + "\n" for p in bmps))
    out = os.path.join(folder, "read.txt")
    subprocess.run([WINE_RUN, LOCAL_ENGINE, "Z:" + listing.replace("/", "\\"), "Z:" + out.replace("/", "\\")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, encoding="utf-8", errors="replace") as f:
        readings = f.read().split("\n")
    return readings[:len(paths)]


def read_batch(requests):
    with tempfile.TemporaryDirectory(prefix="yz-ocr-") as folder:
        paths = draw(requests, folder)
        if LOCAL_ENGINE:
            return [r.strip() for r in local_engine(paths, folder)]
        pages = tesseract(paths, folder)
        if len(pages) != len(paths):  # read them one by one rather than guess which page is whose
            pages = [tesseract([p], folder)[0] for p in paths]
        return [block_lines(p) if PSM == "6" else one_line(p) for p in pages]


def main():
    global PSM, LOCAL_ENGINE, BATCH
    args = sys.argv[1:]
    if args and args[0] == "--block":
        PSM = "6"
        args = args[1:]
    if args and args[0] == "--local-engine":
        LOCAL_ENGINE = args[1]
        BATCH = 250  # a batch starts Wine and makes the engine once
        args = args[2:]
    requests_path, readings_path = args[0], args[1]
    with open(requests_path, encoding="utf-8") as f:
        requests = [tuple(row.rstrip("\n").split("\t")) for row in f if row.strip()]
    bad = [r for r in requests if len(r) != 6 or r[4] not in EFFECTS]
    if bad:
        raise SystemExit(f"read_lines: malformed request {bad[0]!r}")
    known = set()
    if os.path.exists(readings_path):
        with open(readings_path, encoding="utf-8") as f:
            for row in f:
                fields = row.rstrip("\n").split("\t")
                if len(fields) == 7:
                    known.add(tuple(fields[:6]))
    todo = sorted({r for r in requests if r not in known})
    what = "blocks" if PSM == "6" else "lines"
    if not todo:
        print(f"read_lines: all {len(requests)} {what} read before (cached in {readings_path})")
        return
    engine = "the tool's local engine" if LOCAL_ENGINE else "tesseract"
    print(f"read_lines: drawing and reading {len(todo)} {what} with {engine} ({WORKERS} at once)", flush=True)
    start = time.monotonic()
    batches = [todo[k:k + BATCH] for k in range(0, len(todo), BATCH)]
    done = 0
    with open(readings_path, "a", encoding="utf-8") as out, \
            concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        for batch, readings in zip(batches, pool.map(read_batch, batches)):
            out.write("".join("\t".join(r) + "\t" + reading + "\n" for r, reading in zip(batch, readings)))
            out.flush()
            done += len(batch)
            if done % 400 < BATCH:
                print(f"read_lines: {done}/{len(todo)} in {time.monotonic() - start:.0f} s", flush=True)
    print(f"read_lines: read {len(todo)} {what} in {time.monotonic() - start:.0f} s")


if __name__ == "__main__":
    main()
