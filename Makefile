# Front door for people: set up the machine, build, run, test.
BUILD ?= build
SANBUILD ?= build-sanitize
TSANBUILD ?= build-thread
# The tests of the audio path: the card, the DMA controller, the driver, the
# device thread, the window's audio and the WAV capture.
AUDIO_TESTS ?= ^(AudioTest|PortsTest|PlayWave|Dsp|DspVersion)\.|^WindowProcess\.Audio|^PlatformProcess\.WaveCapture
JOBS ?= $(shell nproc)
FILE ?=

.PHONY: all setup setup-tests build run read test check-sanitize check-thread check-builds deb bench clean format
.PHONY: setup-web web web-run web-if-emscripten bench-web

all: build

setup:
	@bash scripts/setup

setup-tests:
	@bash scripts/setup --tests

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVX_WERROR=ON

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/game/shell/tavarix

read: build
	./$(BUILD)/reader/ui/quilview $(FILE)

test: setup-tests build web-if-emscripten
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The browser pages (host/web): emscripten's build, with the data files of
# the native build. emcc runs tools of its own in Node.js that need
# Debian's node modules (acorn), which Node.js does not look in by itself.
WEBBUILD ?= build-web
WEB_PORT ?= 8080
WEB_NODE_PATH ?= /usr/share/nodejs

setup-web:
	@bash scripts/setup --web

$(WEBBUILD)/build.ninja:
	emcmake cmake -S . -B $(WEBBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVX_WERROR=ON \
	  -DTAVX_NATIVE_BUILD=$(CURDIR)/$(BUILD) -DBUILD_TESTING=OFF

web: setup-web build $(WEBBUILD)/build.ninja
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEBBUILD) -j $(JOBS)
	@echo "web: the pages are in $(WEBBUILD)/site (make web-run serves them)"

web-run: web
	node host/web/serve.js $(WEBBUILD)/site $(WEB_PORT)

# The pages' size and speed in headless Chromium (bench/web).
bench-web: web
	@bash bench/web/run $(WEBBUILD)/site $(BUILD) $(BUILD)/tests/web/npm

# The tests' pages, when emscripten is there (the browser tests skip
# otherwise, saying so).
web-if-emscripten:
	@if command -v emcc >/dev/null 2>&1; then $(MAKE) --no-print-directory web; \
	else echo "web: emscripten (emcc) is not installed; the browser tests will skip"; fi

$(SANBUILD)/build.ninja:
	cmake -S . -B $(SANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVX_SANITIZE=ON -DTAVX_BENCH=OFF -DTAVX_WERROR=ON

check-sanitize: setup-tests $(SANBUILD)/build.ninja
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

$(TSANBUILD)/build.ninja:
	cmake -S . -B $(TSANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVX_TSAN=ON -DTAVX_BENCH=OFF -DTAVX_WERROR=ON

# The audio tests under ThreadSanitizer: the game and the audio thread share
# the card, the DMA controller and the playing block.
check-thread: setup-tests $(TSANBUILD)/build.ninja
	cmake --build $(TSANBUILD) -j $(JOBS)
	cd $(TSANBUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '$(AUDIO_TESTS)'

# The packagers' builds (GCC and clang Release, Debian's flags), warnings as
# errors; see scripts/check-builds.
check-builds: setup-tests
	@bash scripts/check-builds

# A .deb of both programs in Debian's games layout, from the Debian-flags
# build (its packaging tests run first).
deb: setup-tests
	@bash scripts/check-builds debian
	cd build-debian && cpack -G DEB
	@ls build-debian/*.deb

bench: build
	@for b in $$(find $(BUILD)/bench -name '*_bench' -type f -perm -u+x | sort); do echo "== $$b"; $$b; done

format: setup-tests
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD) $(WEBBUILD) build-release build-clang build-debian
