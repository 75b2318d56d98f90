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

test: setup-tests build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD) build-release build-clang build-debian
