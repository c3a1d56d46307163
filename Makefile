# The two commands: `make run` and `make test`. Everything else is CMake.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test check-format check-links sanitize tsan fuzz clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/kalvor ]; then cd $(BUILD)/bin && ./kalvor; \
	else echo "Program folder laid out in $(BUILD)/bin (kalvor is not built yet)."; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The C++ lines changed since .ci/format-base follow .clang-format.
check-format: deps
	bash scripts/check-format

# Every target links directly the project libraries and Qt modules its code
# includes, PUBLIC only where a header of its own needs them, and no others.
check-links: configure
	python3 scripts/check-links $(BUILD)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKALVOR_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# The tests of the image view and of the image drawing, whose code hands
# work to Qt's thread pool, and of the large TIFF pictures decoded on
# several threads, under ThreadSanitizer (Debug: it builds fastest).
# tests/tsan.supp says what of Qt's own is left out, and why.
TSAN_BUILD   ?= build-tsan
TSAN_OPTIONS ?= halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKALVOR_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target view_widget_tests image_tests
	cd $(TSAN_BUILD)/tests && export QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$(TSAN_OPTIONS)" && \
	  ./view_widget_tests && ./image_tests --gtest_filter='Draw.*:ToQImage.*:*TiffBands*'

# Every reader under libFuzzer (clang, ASan and UBSan), FUZZ_SECONDS each,
# FUZZ_JOBS at once; findings are kept in fuzz/findings/<target>/.
FUZZ_SECONDS ?= 600
FUZZ_JOBS    ?= 3
FUZZ_BUILD   ?= build-fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVOR_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run-fuzzers $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) build-sanitize $(TSAN_BUILD) $(FUZZ_BUILD)
