# The two commands: `make demo` and `make test`. Each installs what is
# missing (Debian 12), configures and builds, then runs.
BUILD ?= build
BUILD_WINDOWS ?= build-windows
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-windows build build-asan build-fuzz build-windows demo test test-linux test-windows bench fuzz

all: build

deps:
	@bash tools/install-deps.sh tools/packages.txt

deps-windows:
	@bash tools/install-deps.sh tools/packages-windows.txt

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The same tree under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DKESMIRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The conversion fuzzer, built with clang's libFuzzer.
build-fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DKESMIRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_conversions

build-windows: deps-windows
	cmake -S . -B $(BUILD_WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)

demo: build
	bash tools/demo.sh $(BUILD)

test: test-linux test-windows

# The sanitizer run fails on any report, from a test or a program it started
# (tests/sanitizers/); the fuzzer gets a short bounded run from its seeds.
test-linux: build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS) -LE e2e
	bash tests/fuzz/run.sh $(BUILD_FUZZ) 15

bench: build
	bash bench/run.sh $(BUILD)

fuzz: build-fuzz
	bash tests/fuzz/run.sh $(BUILD_FUZZ) 60

test-windows: build-windows build
	bash tests/windows/run.sh $(BUILD_WINDOWS) $(BUILD)
