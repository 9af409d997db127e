# The two commands: `make run` and `make test`. Both install what is missing.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
FUZZ_SECONDS ?= 60
# CI turns warnings into errors.
export YZ_WERROR := $(if $(CI),ON,OFF)
JOBS := $(shell nproc)

CONFIGS := native tsan bench fuzz win64 win32

.PHONY: all deps build $(addprefix build-,$(CONFIGS)) test test-native test-tsan test-win64 \
        test-fuzz check-exes check-layers run bench bench-deps fuzz clean dist dist-check

all: build

deps:
	@tools/install-deps.sh

build: $(addprefix build-,$(CONFIGS))

$(addprefix build-,$(CONFIGS)): build-%: deps
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)

# The Windows builds link the local OCR engine (Tesseract and Leptonica),
# which is built once per architecture into a cache outside the build tree;
# configuring asks tools/build-ocr-engine.sh for its folder.
build-win32 build-win64: build-%: ocr-engine-%
.PHONY: ocr-engine-win32 ocr-engine-win64
ocr-engine-win32 ocr-engine-win64: ocr-engine-%: deps
	@tools/build-ocr-engine.sh $* >/dev/null

# The layers are checked first: an include that runs against them fails at
# once, before minutes of building.
test: check-layers build
	@$(MAKE) --no-print-directory dist test-native test-tsan test-fuzz check-exes test-win64

check-layers:
	@tools/check-layers.py

test-native:
	ctest --preset native -j $(JOBS)

test-tsan:
	ctest --preset tsan -j $(JOBS)

# The win64 tests run under Wine on a private Xvfb that is stopped afterwards;
# one of them runs again in a prefix set to 144 DPI.
test-win64:
	YZ_ALSO_DPI=144 tools/with-display.sh ctest --preset win64

# Each fuzzer replays its seed corpus once: the inputs that once failed stay fixed.
test-fuzz:
	tools/fuzz.sh replay

check-exes:
	tools/check-exes.sh build/win32 pei-i386 build/win64 pei-x86-64

run: build-win64
	@tools/run.sh

# The benchmarks' own packages (the OCR engine, fonts, opencc, npm): for
# make bench only, never for the tool or its tests.
bench-deps: deps
	@tools/nearbench/install-deps.sh

bench: bench-deps build-bench build-win64
	tools/bench.sh

fuzz: build-fuzz
	tools/fuzz.sh run $(FUZZ_SECONDS)

# The release: build/dist/yanzhou-VERSION-win32.zip and -win64.zip, SHA256SUMS.
dist: build-win32 build-win64
	@tools/dist.py

# Builds the committed HEAD twice, in two fresh clones, and compares the zips.
dist-check: deps
	tools/dist-check.sh

clean:
	rm -rf build
