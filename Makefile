# The two entry points of the project: `make run` (the main job) and `make test` (every test, plain and sanitized).
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-tsan
# The folders whose code runs on several threads, checked with ThreadSanitizer (common brings the host and
# the frame in for their libraries alone).
TSAN_FOLDERS ?= platform;common;outside;plugrove_cmd;extensions_service
JOBS       ?= $(shell nproc)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

.PHONY: all setup build build-sanitize build-tsan run test test-plain test-sanitize test-tsan clean

all: build

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPAGEMONT_SANITIZE=ON -DPAGEMONT_BENCHMARKS=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)

build-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -DPAGEMONT_SANITIZE=thread -DPAGEMONT_BENCHMARKS=OFF -DPAGEMONT_FOLDERS="$(TSAN_FOLDERS)"
	cmake --build $(TSAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/runner/pagemont

test-plain: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest $(CTEST_ARGS)

# The tests carry their ThreadSanitizer options (cmake/Pagemont.cmake): any report fails its test.
test-tsan: build-tsan
	cd $(TSAN_BUILD) && ctest $(CTEST_ARGS)

test: test-plain test-sanitize test-tsan

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
