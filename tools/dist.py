#!/usr/bin/python3
"""Packs the release: build/dist/yanzhou-VERSION-win32.zip and -win64.zip, each
with yanzhou.exe, the sample bank 库/tk.txt, the player's guide 使用说明.txt and
beside it 第三方软件许可.txt, the licences of what the exe carries (Tesseract,
Leptonica and the simplified-Chinese model), and SHA256SUMS beside the zips.

The licence texts are read from where the build took those parts: Debian's
source packages of Tesseract and Leptonica in the OCR engine's cache
(tools/build-ocr-engine.sh, checked against tools/ocr-engine.sha256) and the
copyright file of the installed tesseract-ocr-chi-sim.

VERSION is the CMake project version, read from the build's cache, the same
that the exe's version resource shows.

The zips are reproducible: entries in a fixed order, every timestamp fixed,
fixed attributes, the same deflate settings. Names are stored in GBK, which
Windows' own unpacker on a Chinese system and every common archiver read,
with an Info-ZIP Unicode Path field (UTF-8) for those that prefer it.

Usage: dist.py [BUILD_DIR]   (the project's build/ unless given)
"""

import hashlib
import io
import os
import pathlib
import struct
import sys
import tarfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "build"
# 1980-01-01 00:00, the earliest time a zip can hold.
DOS_TIME, DOS_DATE = 0, (0 << 9) | (1 << 5) | 1
VERSION_MADE_BY = 20  # 2.0, MS-DOS attributes
FILE_ATTRIBUTES = 0x20  # archive


def project_version(build: pathlib.Path) -> str:
    for line in (build / "win32" / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:"):
            return line.split("=", 1)[1]
    raise SystemExit("dist: no CMAKE_PROJECT_VERSION in the win32 build's cache")


def guide() -> bytes:
    """The player's guide for Notepad on any Windows: UTF-8 with a BOM, CR LF."""
    text = (HERE / "data" / "使用说明.txt").read_text(encoding="utf-8")
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


NOTICES_NAME = "第三方软件许可.txt"
MODEL_COPYRIGHT = pathlib.Path("/usr/share/doc/tesseract-ocr-chi-sim/copyright")


def engine_sources() -> pathlib.Path:
    """The OCR engine's source packages, as tools/build-ocr-engine.sh keeps them, checked."""
    cache = os.environ.get("YZ_OCR_ENGINE_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "yanzhou", "ocr-engine")
    sources = pathlib.Path(cache) / "sources"
    for line in (HERE / "tools" / "ocr-engine.sha256").read_text().splitlines():
        digest, name = line.split()
        path = sources / name
        if not path.is_file() or hashlib.sha256(path.read_bytes()).hexdigest() != digest:
            raise SystemExit(f"dist: {path} is missing or not the pinned file (tools/build-ocr-engine.sh fetches it)")
    return sources


def member(archive: pathlib.Path, name: str) -> str:
    with tarfile.open(archive) as tar:
        data = tar.extractfile(name)
        if data is None:
            raise SystemExit(f"dist: no {name} in {archive}")
        return io.TextIOWrapper(data, encoding="utf-8").read()


def notices() -> bytes:
    """What the exe carries and under which licences, in the packages' own words:
    UTF-8 with a BOM, CR LF, as the guide."""
    sources = engine_sources()
    tesseract = sources / "tesseract_5.3.0.orig.tar.gz"
    leptonica = sources / "leptonlib_1.82.0.orig.tar.gz"
    if not MODEL_COPYRIGHT.is_file():
        raise SystemExit(f"dist: {MODEL_COPYRIGHT} is missing (tools/install-deps.sh installs tesseract-ocr-chi-sim)")
    parts = [
        "砚舟知问的程序 yanzhou.exe 内含以下第三方软件，按各自的许可发布：\n"
        "yanzhou.exe carries the following third-party software, each under its own licence:\n\n"
        "  1. Tesseract OCR 5.3.0 (本地识别引擎 / the local OCR engine): Apache License 2.0\n"
        "  2. Leptonica 1.82.0 (Tesseract 读图所用 / the image library Tesseract uses): BSD-style licence\n"
        "  3. chi_sim.traineddata (简体中文识别模型, tessdata_fast, Debian tesseract-ocr-chi-sim): Apache License 2.0\n",
        "== Tesseract OCR: debian/copyright (tesseract_5.3.0-2.debian.tar.xz)\n\n"
        + member(sources / "tesseract_5.3.0-2.debian.tar.xz", "debian/copyright"),
        "== Leptonica: leptonica-license.txt (leptonlib_1.82.0.orig.tar.gz)\n\n"
        + member(leptonica, "leptonica-1.82.0/leptonica-license.txt"),
        "== chi_sim.traineddata: " + str(MODEL_COPYRIGHT) + "\n\n" + MODEL_COPYRIGHT.read_text(encoding="utf-8"),
        "== Apache License 2.0: LICENSE (tesseract_5.3.0.orig.tar.gz)\n\n"
        + member(tesseract, "tesseract-5.3.0/LICENSE"),
    ]
    text = "\n\n".join(part.rstrip("\n") + "\n" for part in parts)
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def unicode_path_field(gbk_name: bytes, name: str) -> bytes:
    data = struct.pack("<BI", 1, zlib.crc32(gbk_name)) + name.encode("utf-8")
    return struct.pack("<HH", 0x7075, len(data)) + data


def write_zip(path: pathlib.Path, entries: list[tuple[str, bytes]]) -> None:
    out = bytearray()
    central = bytearray()
    for name, data in entries:
        gbk_name = name.encode("gbk")
        extra = unicode_path_field(gbk_name, name) if gbk_name != name.encode("ascii", "ignore") else b""
        compressor = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
        packed = compressor.compress(data) + compressor.flush()
        method = 8
        if len(packed) >= len(data):
            packed, method = data, 0
        crc = zlib.crc32(data)
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, DOS_TIME, DOS_DATE, crc, len(packed),
                           len(data), len(gbk_name), len(extra))
        out += gbk_name + extra + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, VERSION_MADE_BY, 20, 0, method, DOS_TIME, DOS_DATE,
                               crc, len(packed), len(data), len(gbk_name), len(extra), 0, 0, 0, FILE_ATTRIBUTES,
                               offset)
        central += gbk_name + extra
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), start, 0)
    path.write_bytes(bytes(out))


def main() -> None:
    version = project_version(BUILD)
    dist = BUILD / "dist"
    dist.mkdir(parents=True, exist_ok=True)
    bank = (HERE / "data" / "sample" / "库" / "tk.txt").read_bytes()
    licences = notices()
    sums = []
    for arch in ("win32", "win64"):
        exe = (BUILD / arch / "src" / "yanzhou.exe").read_bytes()
        # The order players see when they open the archive.
        entries = [("yanzhou.exe", exe), ("使用说明.txt", guide()), (NOTICES_NAME, licences), ("库/tk.txt", bank)]
        name = f"yanzhou-{version}-{arch}.zip"
        write_zip(dist / name, entries)
        sums.append(f"{hashlib.sha256((dist / name).read_bytes()).hexdigest()}  {name}\n")
        print(f"dist: {dist / name}")
    (dist / "SHA256SUMS").write_text("".join(sums))
    print(f"dist: {dist / 'SHA256SUMS'}")


if __name__ == "__main__":
    main()
