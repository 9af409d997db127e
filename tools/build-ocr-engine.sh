#!/bin/bash
# The local OCR engine: Tesseract and Leptonica from Debian's source packages,
# cross-compiled to static libraries for one Windows architecture and kept in
# a cache outside the build tree, so that a clean build or a fresh clone links
# them in seconds.
#
# Usage: build-ocr-engine.sh win32|win64
# Prints the folder that holds include/ and lib/, building it first when the
# cache has none for these sources, compilers, flags and this script.
#
# The sources are fetched with apt-get source through a private apt
# configuration (its own deb-src list, derived from the machine's Debian
# entries, and its own lists folder) and checked against
# tools/ocr-engine.sha256. The folder built holds the SHA-256 sums of its
# libraries (libraries.sha256), against which every build checks them before
# linking them (cmake/ocr-engine.cmake). YZ_OCR_ENGINE_CACHE moves the cache
# (${XDG_CACHE_HOME:-~/.cache}/yanzhou/ocr-engine unless set).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
script="$here/tools/build-ocr-engine.sh"
pins="$here/tools/ocr-engine.sha256"

arch=${1:-}
case "$arch" in
  win32) triple=i686-w64-mingw32 toolchain="$here/cmake/mingw-i686.cmake"
         # The shipped exe runs on any processor with SSE2 (cmake/mingw-i686.cmake).
         arch_flags="-msse2 -mfpmath=sse" ;;
  win64) triple=x86_64-w64-mingw32 toolchain="$here/cmake/mingw-x86_64.cmake" arch_flags= ;;
  *) echo "usage: $0 win32|win64" >&2; exit 2 ;;
esac
cc=$triple-gcc-posix cxx=$triple-g++-posix

say() { echo "ocr-engine: $*" >&2; }
fail() { say "$*"; exit 1; }

# Never -march=native: the exe would need the build machine's processor.
# Tesseract chooses its AVX, FMA and SSE kernels at run time; those units get
# their own flags from its CMake. gcc keeps the stack only 16-byte aligned on
# Windows (gcc bug 54412), so the assembler turns aligned vector moves into
# unaligned ones, which spilled AVX registers need.
common_flags="$arch_flags -Wa,-muse-unaligned-vector-move"
# -O2 rather than CMake's -O3: smaller code in the exe, a shorter build; the
# hot loops are the SIMD kernels, which Tesseract compiles with its own flags.
release_flags="-O2 -DNDEBUG"
# Nothing but what a BMP screenshot needs: no image libraries (Leptonica reads
# BMP itself), no training tools, OpenMP, archives, curl, OpenCL, graphics or
# the legacy engine.
leptonica_options=(
  -DBUILD_SHARED_LIBS=OFF -DSW_BUILD=OFF -DBUILD_PROG=OFF
  -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)
tesseract_options=(
  -DBUILD_SHARED_LIBS=OFF -DSW_BUILD=OFF -DBUILD_TRAINING_TOOLS=OFF -DBUILD_TESTS=OFF
  -DOPENMP_BUILD=OFF -DENABLE_OPENCL=OFF -DDISABLE_ARCHIVE=ON -DDISABLE_CURL=ON
  -DGRAPHICS_DISABLED=ON -DDISABLED_LEGACY_ENGINE=ON -DENABLE_LTO=OFF -DINSTALL_CONFIGS=OFF
  -DCOMPILER_SUPPORTS_MARCH_NATIVE=OFF
  -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenMP=ON)

cache_root=${YZ_OCR_ENGINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/yanzhou/ocr-engine}
mkdir -p "$cache_root"

# The cache key: the pinned sources, the compilers and binutils as installed,
# cmake, the flags, the toolchain files and this script.
tool_files=()
for tool in "$cc" "$cxx" "$triple-as" "$triple-ar" "$triple-ld"; do
  path=$(command -v "$tool") || fail "$tool is missing (tools/install-deps.sh installs it)"
  tool_files+=("$path")
done
tool_files+=("$("$cc" -print-prog-name=cc1)" "$("$cxx" -print-prog-name=cc1plus)")
key=$({
  cat "$script" "$pins" "$toolchain" "$here/cmake/mingw-common.cmake"
  "$cxx" -v 2>&1
  stat -L -c '%n %s %Y' "${tool_files[@]}"
  cmake --version | head -n 1
  echo "$arch $common_flags $release_flags ${leptonica_options[*]} ${tesseract_options[*]}"
} | sha256sum | cut -c 1-16)
dest="$cache_root/$arch-$key"
if [ -f "$dest/engine.txt" ]; then
  echo "$dest"
  exit 0
fi

# Only one build of an architecture at a time; a second one waits and then
# finds the first one's result.
exec 8>"$cache_root/$arch.lock"
flock 8
if [ -f "$dest/engine.txt" ]; then
  echo "$dest"
  exit 0
fi

# --- The sources -------------------------------------------------------------

sources="$cache_root/sources"
pinned_files=$(awk '{print $2}' "$pins")

have_sources() {
  (cd "$sources" 2>/dev/null && sha256sum --quiet -c "$pins" >/dev/null 2>&1)
}

# deb-src entries for the machine's own Debian entries: those of the release
# it runs (its suites and their -updates and -security), with the same
# addresses, components and keys. Other vendors' entries are left out.
derive_source_entries() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || fail "cannot tell the Debian release from /etc/os-release"
  local lists=() parts=()
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && parts+=("$f"); done
  {
    if [ ${#lists[@]} -gt 0 ]; then
      # One-line entries: deb [options] URI SUITE COMPONENT...
      awk -v release="$codename" '
        $1 == "deb" {
          line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
          options = ""
          if (line ~ /^\[/) { options = substr(line, 1, index(line, "]")); line = substr(line, index(line, "]") + 1) }
          n = split(line, f, /[ \t]+/); start = (f[1] == "") ? 2 : 1
          suite = f[start + 1]
          if (suite == release || index(suite, release "-") == 1) print "deb-src " options " " line
        }' "${lists[@]}"
    fi
    if [ ${#parts[@]} -gt 0 ]; then
      # deb822 stanzas: the same fields, Types: deb-src.
      awk -v release="$codename" '
        function flush() {
          if (keep && deb) { print stanza; print "" }
          stanza = ""; keep = 0; deb = 0
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        {
          line = $0
          if (line ~ /^Types:/) {
            if (line ~ /[ \t]deb([ \t]|$)/) deb = 1
            line = "Types: deb-src"
          }
          if (line ~ /^Enabled:[ \t]*no/) deb = 0
          if (line ~ /^Suites:/) {
            n = split(substr(line, 8), s, /[ \t]+/)
            for (i = 1; i <= n; i++) if (s[i] == release || index(s[i], release "-") == 1) keep = 1
          }
          stanza = stanza (stanza == "" ? "" : "\n") line
        }
        END { flush() }' "${parts[@]}"
    fi
  }
}

fetch_sources() {
  local apt_dir="$cache_root/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  # A deb822 file holds both kinds of entry only in its own format, so the
  # one-line entries go to a .list file and the stanzas to a .sources file.
  local entries
  entries=$(derive_source_entries)
  printf '%s\n' "$entries" | grep '^deb-src' >"$apt_dir/sources.list" || true
  printf '%s\n' "$entries" | grep -v '^deb-src' >"$apt_dir/sources.list.d/debian.sources" || true
  [ -s "$apt_dir/sources.list" ] || [ -s "$apt_dir/sources.list.d/debian.sources" ] ||
    fail "no Debian entries in /etc/apt/sources.list or /etc/apt/sources.list.d to derive deb-src entries from"
  local apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    # root's downloads stay root's: the cache is in its home, which apt's
    # unprivileged download user cannot enter.
    -o "APT::Sandbox::User=$(id -un)")
  say "reading the Debian source lists (private apt configuration in $apt_dir)"
  apt-get "${apt_options[@]}" -qq update >&2 || say "apt-get update reported errors; trying the download anyway"

  # Exactly the pinned versions, named by the .dsc files of the pins.
  local wanted=()
  for dsc in $(grep -o '[^ ]*\.dsc$' "$pins"); do
    local name=${dsc%.dsc}
    wanted+=("${name%%_*}=${name#*_}")
  done
  local download
  rm -rf "$cache_root"/download.*
  download=$(mktemp -d "$cache_root/download.XXXXXX")
  say "apt-get source --download-only ${wanted[*]}"
  (cd "$download" && apt-get "${apt_options[@]}" -q source --download-only "${wanted[@]}" >&2) ||
    { rm -rf "$download"; fail "apt-get source could not download ${wanted[*]}"; }
  local bad=0
  for file in $pinned_files; do
    local expected actual
    expected=$(awk -v f="$file" '$2 == f {print $1}' "$pins")
    if [ ! -f "$download/$file" ]; then
      say "missing after the download: $file"
      bad=1
      continue
    fi
    actual=$(sha256sum "$download/$file" | cut -d ' ' -f 1)
    if [ "$actual" != "$expected" ]; then
      say "SHA-256 mismatch for $file: expected $expected, got $actual"
      bad=1
    fi
  done
  if [ $bad != 0 ]; then
    rm -rf "$download"
    fail "the downloaded sources do not match tools/ocr-engine.sha256; nothing was built"
  fi
  mkdir -p "$sources"
  for file in $pinned_files; do mv -f "$download/$file" "$sources/$file"; done
  rm -rf "$download"
}

exec 9>"$cache_root/sources.lock"
flock 9
have_sources || fetch_sources
flock -u 9

# --- The build ---------------------------------------------------------------

# Folders of builds that were cut short (the lock says none is running).
rm -rf "$cache_root/tmp.$arch."*
started=$(date +%s)
say "building Tesseract and Leptonica for $arch into $dest (a few minutes, once)"
work=$(mktemp -d "$cache_root/tmp.$arch.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
run() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "failed: $*"
  fi
}
# The user's own flags would change the libraries behind the cache key's back.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
jobs=$(nproc)

mkdir -p "$work/src"
for dsc in $(grep -o '[^ ]*\.dsc$' "$pins"); do
  name=${dsc%%_*}
  # dpkg-source checks the tarballs against the .dsc and applies Debian's patches.
  run dpkg-source -x "$sources/$dsc" "$work/src/$name"
done

prefix="$work/prefix"
# The project's toolchain, except that CMake finds nothing beyond the
# engine's own prefix: no image library of the cross root can slip in.
cat >"$work/toolchain.cmake" <<EOF
include($toolchain)
set(CMAKE_FIND_ROOT_PATH $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
configure() {
  local source=$1 build=$2 name=$3
  shift 3
  # No build folder in the libraries: a file name in an assertion reads the
  # same from every cache.
  local flags="$common_flags -ffile-prefix-map=$source=$name"
  run cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELEASE="$release_flags" -DCMAKE_CXX_FLAGS_RELEASE="$release_flags" "$@"
}
build() {
  run cmake --build "$@" -j "$jobs" -- -v
}

configure "$work/src/leptonlib" "$work/build/leptonica" leptonica "${leptonica_options[@]}"
if grep -E '^#define HAVE_LIB[A-Z0-9_]+ 1' "$work/build/leptonica/src/config_auto.h" >&2; then
  fail "Leptonica was configured with an image library"
fi
build "$work/build/leptonica"
run cmake --install "$work/build/leptonica"

configure "$work/src/tesseract" "$work/build/tesseract" tesseract "${tesseract_options[@]}" \
  -DLeptonica_DIR="$prefix/lib/cmake/leptonica"
# The library alone: the command-line program is not needed (and links
# "Ws2_32", which a case-sensitive file system does not find).
build "$work/build/tesseract" --target libtesseract
mkdir -p "$prefix/include/tesseract"
cp "$work/build/tesseract"/libtesseract*.a "$prefix/lib/"
cp "$work/src/tesseract/include/tesseract"/*.h "$work/build/tesseract/include/tesseract/version.h" \
  "$prefix/include/tesseract/"

# What was actually compiled: every command, and none of them for the build
# machine's processor.
ninja -C "$work/build/leptonica" -t commands >"$prefix/build-commands.txt"
ninja -C "$work/build/tesseract" -t commands libtesseract >>"$prefix/build-commands.txt"
if grep -E -- '-march=native|-mtune=native' "$prefix/build-commands.txt" >&2; then
  fail "a compile command asks for the build machine's processor"
fi
grep -q -- '-muse-unaligned-vector-move' "$prefix/build-commands.txt" || fail "the compile commands lack the flags"
cp "$log" "$prefix/build.log"
rm -rf "$prefix/bin" "$prefix/share"
# The libraries as built: a cached one that changed since is not linked.
(cd "$prefix" && sha256sum lib/*.a >libraries.sha256)
{
  echo "arch: $arch ($triple)"
  echo "sources:"
  sed 's/^/  /' "$pins"
  echo "compiler: $("$cxx" -v 2>&1 | tail -n 1)"
  echo "flags: $common_flags $release_flags"
  echo "built: $(date -u +%Y-%m-%dT%H:%M:%SZ) in $(($(date +%s) - started)) s"
} >"$prefix/engine.txt.tmp"
mv "$prefix/engine.txt.tmp" "$prefix/engine.txt"

# Into place in one rename: an interrupted build leaves only its temporary
# folder, never half an engine under the key.
mv -T "$prefix" "$dest"
say "built in $(($(date +%s) - started)) s"
echo "$dest"
