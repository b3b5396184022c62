# Thin wrapper over CMake: `make run` plays the demo, `make test` runs every test.
.PHONY: all deps configure build demo fullsize run test install fuzz-smoke fuzz bench format clean web web-test serve-web web-browser-test

WERROR := $(if $(CI),ON,OFF)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 600

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset default -DTORVAN_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build --preset default

demo: build
	@cmake --build --preset default --target demo

# The full-size synthetic game (build/fullsize/) the benchmarks and the soak play.
fullsize: build
	@cmake --build --preset default --target fullsize

run: demo
	@bash scripts/run-demo.sh

test: demo
	@bash scripts/check-format.sh
	@cd build && ctest --output-on-failure -j2
	@if [ -f build-web/page/torvan-web.js ]; then bash scripts/web-browser-test.sh; fi
	@bash scripts/fuzz-smoke.sh
	@bash scripts/sanitizer-playthrough.sh

# The player, the tool, their manual pages, the desktop entry, the icon and the demo game
# under PREFIX (DESTDIR is honoured for packaging).
install: demo
	@cmake --install build --prefix "$(PREFIX)"

fuzz-smoke: deps
	@bash scripts/fuzz-smoke.sh

# A longer campaign: FUZZ_SECONDS per target (default 600); FUZZ_TARGETS="a b" for some.
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz-smoke.sh

bench: demo fullsize
	@build/bin/torvan_bench
	@if [ -x build/bin/torvan_startup_bench ]; then \
	  bash scripts/with-xvfb.sh build/bin/torvan_startup_bench 2>/dev/null; \
	else echo "bench: no start-up benchmark in a build without the window"; fi
	@python3 scripts/fullsize-bench.py build

# The player compiled to WebAssembly in build-web/: the libraries it links are built once
# from Debian's sources into a cache outside the clone (scripts/web-deps.sh). The page ships
# the demo, which the native tool builds, so a fresh clone's page opens it at once.
web: deps demo
	@bash scripts/web-deps.sh
	@# A new library folder (other versions) needs a fresh configure: the old one's paths are cached.
	@prefix=$$(bash scripts/web-deps.sh --prefix); \
	  fresh=$$([ "$$(cat build-web/.web-prefix 2>/dev/null)" = "$$prefix" ] || echo --fresh); \
	  TORVAN_WEB_PREFIX=$$prefix cmake --preset web $$fresh >/dev/null && echo "$$prefix" >build-web/.web-prefix && \
	  TORVAN_WEB_PREFIX=$$prefix cmake --build --preset web -j2

# The demo's playthroughs under node against the native player: the same pictures and dumps.
web-test: demo web
	@bash scripts/web-headless-identical.sh

# The page on loopback, for a browser on this machine.
serve-web:
	@python3 -m http.server -d build-web/page 8000 --bind 127.0.0.1

# The page in headless Chromium: clicks, a save, a reload and a load; the exported saves
# against the desktop player's; start-up and memory into docs/performance.md; then touch,
# sound, saves imported and the game remembered over several visits.
web-browser-test: demo web
	@bash scripts/web-browser-test.sh --performance

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-fuzz build-web
