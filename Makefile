# The two commands: `make run` opens the app against the local backend; `make test`
# runs every test. Each does all the set-up it needs on a fresh machine.
.PHONY: all deps configure build build-release build-clang test run fuzz clean

JOBS ?= $(shell nproc)
DEV := build/dev
REL := build/release
PORT ?= 8765
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 4

all: build

deps:
	@scripts/install-deps

$(DEV)/build.ninja: deps CMakeLists.txt CMakePresets.json
	cmake --preset dev

$(REL)/build.ninja: deps CMakeLists.txt CMakePresets.json
	cmake --preset release

configure: $(DEV)/build.ninja

build: deps $(DEV)/build.ninja
	cmake --build --preset dev -j $(JOBS)

build-release: deps $(REL)/build.ninja
	cmake --build --preset release -j $(JOBS)

build-clang: deps
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)

test: build
	ctest --preset dev

# Each fuzz target for FUZZ_SECONDS (at most FUZZ_JOBS at once) with libFuzzer.
fuzz: deps
	JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

run: build-release
	scripts/run-local $(REL) $(PORT)

clean:
	rm -rf build
