# Newcomer's commands: `make run` (a local sysop session on demo data) and `make test`.

BUILD      ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
# make fuzz-run: seconds per target, and a run count that stops a target early (0: none).
FUZZ_TIME  ?= 120
FUZZ_RUNS  ?= 0
DEMO       ?= demo
DEB_BUILD  ?= build-deb
# make install: where the program goes, and a staging root for packagers.
PREFIX     ?= /usr/local
DESTDIR    ?=
JOBS       ?= $(shell nproc)
# Rebuilds in several checkouts share one compiler cache when ccache is there.
LAUNCHER   := $(shell command -v ccache 2>/dev/null)
CMAKE_OPTS := -DCMAKE_CXX_COMPILER_LAUNCHER=$(LAUNCHER)

# What building the program needs; the tests need the rest.
BUILD_PACKAGES := g++ cmake make pkg-config libncurses-dev libtelnet-dev
DEB_PACKAGES := $(BUILD_PACKAGES) debhelper dpkg-dev
PACKAGES := $(DEB_PACKAGES) libgtest-dev libgmock-dev \
            python3 python3-pytest python3-pexpect python3-pyte tmux socat lrzsz \
            inetutils-telnet man-db binkd faketime
BENCH_PACKAGES := libbenchmark-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: build run test install uninstall deb bench bench-session fuzz fuzz-run deps clean

build:
	@tools/ensure-packages $(BUILD_PACKAGES)
	cmake -S . -B $(BUILD) $(CMAKE_OPTS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEXAL_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target nexal

run: build
	tools/lay-demo $(DEMO)
	cd $(DEMO) && ../$(BUILD)/nexal LOCAL

test: deps
	cmake -S . -B $(TEST_BUILD) $(CMAKE_OPTS) -DCMAKE_BUILD_TYPE=Debug -DNEXAL_SANITIZE=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# The program into bin/, the samples into share/nexal/, the manual page, the README.
install: build
	tools/install $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# Exactly the files install lays out, then the folders it made when they are empty.
uninstall: build
	tools/uninstall $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# The Debian package, built by debhelper from a copy of the sources in $(DEB_BUILD)/.
deb:
	@tools/ensure-packages $(DEB_PACKAGES)
	NEXAL_CCACHE=$(LAUNCHER) tools/make-deb $(DEB_BUILD) $(JOBS)

bench: deps
	@tools/ensure-packages $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DNEXAL_TESTS=OFF -DNEXAL_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target nexal_bench
	$(BENCH_BUILD)/nexal_bench

# The whole door on a pty: idle cost, key echo, connect, hang-up, memory (~40 s).
bench-session: deps
	@tools/ensure-packages $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DNEXAL_TESTS=OFF -DNEXAL_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target nexal
	bench/session_bench.py $(BENCH_BUILD)/nexal

fuzz: deps
	@tools/ensure-packages $(FUZZ_PACKAGES)
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEXAL_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@echo "Fuzz targets are in $(FUZZ_BUILD)/, e.g. $(FUZZ_BUILD)/fuzz_ansi_interpreter -max_total_time=60"

# Every fuzz target in turn for FUZZ_TIME seconds; a table of runs, coverage and findings.
fuzz-run: fuzz
	tools/fuzz-run $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_RUNS)

deps:
	@tools/ensure-packages $(PACKAGES)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(DEMO)
