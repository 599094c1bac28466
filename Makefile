# The two entry points of the project: `make run` (the main job) and `make test` (every test, plain and sanitized).
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

.PHONY: all setup build build-sanitize run test test-plain test-sanitize clean

all: build

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPAGEMONT_SANITIZE=ON -DPAGEMONT_BENCHMARKS=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/runner/pagemont

test-plain: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest $(CTEST_ARGS)

test: test-plain test-sanitize

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
