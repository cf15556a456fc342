# Front door: `make demo` runs the menu on the demo data, `make test` builds
# everything and runs every test. Both install what is missing first.
# cmake --build runs make again below this one: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_RUNS ?= 10000000
FUZZ_SMOKE_SECONDS ?= 20

.PHONY: all test demo bench fuzz deps build clean deb

all: build

deps:
	@scripts/deps.sh base

build: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DNAVMENU_TESTS=OFF
	cmake --build build/release -j $(JOBS)

test:
	@scripts/deps.sh test
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DNAVMENU_SANITIZE=ON -DNAVMENU_WERROR=ON \
	  -DNAVMENU_FUZZ_SMOKE=$(FUZZ_SMOKE_SECONDS)
	@# The fuzz targets and the Debian package build meanwhile: the test build
	@# alone leaves cores idle, and the package's test then only checks it.
	rm -rf build/test/deb
	scripts/fuzz.sh --build-only & fuzz=$$!; \
	  scripts/deb.sh build/test/deb >build/test/deb.path 2>build/test/deb.log & deb=$$!; \
	  cmake --build build/test -j $(JOBS); built=$$?; \
	  wait $$deb || cat build/test/deb.log; \
	  wait $$fuzz && [ $$built -eq 0 ]
	@# The fuzz smoke (fuzz.smoke) runs among the tests, on cores of its own.
	cd build/test && NAVMENU_DEB=$$(cat deb.path) ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo.sh build/release

# Programs and tools, man pages and demo data under PREFIX; a prefix of your
# own needs no root.
.PHONY: install
install: build
	cmake --install build/release --prefix $(PREFIX)

# The Debian package, built from the tree with dpkg-buildpackage into build/deb.
deb:
	@scripts/deb.sh build/deb

# Every fuzz target in turn for FUZZ_RUNS executions (clang, in build/fuzz).
fuzz:
	scripts/fuzz.sh --runs $(FUZZ_RUNS)

# Benchmarks: figures beside their references, never a pass or fail on time
# (bench/README.md). Fails only when a measurement could not be trusted.
bench:
	@scripts/deps.sh bench
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DNAVMENU_BENCH=ON -DNAVMENU_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@echo "machine: $$(nproc) cores, load $$(cut -d' ' -f1-3 /proc/loadavg)"
	@status=0; echo; bench/wire_news.sh build/bench || status=1; \
	  for b in startup loaders memory launcher line plain; do echo; \
	  build/bench/$${b}_bench || status=1; done; \
	  echo; bench/launcher_ssh.sh build/bench || status=1; exit $$status

clean:
	rm -rf build
