#!/usr/bin/env python3
"""Holds src/ to its layers: a folder includes only itself and the folders
below it, never one above it or beside it.

    base  <-  ui, pe, web, bank  <-  near, skin, capture, settings  <-  ocr, update, setup  <-  app

Prints each include that breaks the order, as FILE:LINE: the line, and exits
with 1 when there is any; a file in a folder that has no layer breaks it too.
"""
import pathlib
import re
import sys

LAYERS = [
    {"base"},
    {"ui", "pe", "web", "bank"},
    {"near", "skin", "capture", "settings"},
    {"ocr", "update", "setup"},
    {"app"},
]
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"')


def main() -> int:
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    problems = []
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix not in {".h", ".cpp", ".inc", ".rc"}:
            continue
        relative = path.relative_to(src)
        folder = relative.parts[0]
        if len(relative.parts) < 2 or folder not in LEVEL:
            problems.append(f"src/{relative}: in no layer (add its folder to tools/check-layers.py)")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target == folder:
                continue
            if target not in LEVEL:
                why = f"{target}/ is in no layer"
            elif LEVEL[target] > LEVEL[folder]:
                why = f"{folder}/ may not include {target}/, a layer above it"
            elif LEVEL[target] == LEVEL[folder]:
                why = f"{folder}/ may not include {target}/, a layer beside it"
            else:
                continue
            problems.append(f"src/{relative}:{number}: {line.strip()}  ({why})")
    for problem in problems:
        print(problem)
    if problems:
        print("layers: base <- ui, pe, web, bank <- near, skin, capture, settings <- ocr, update, setup <- app", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
