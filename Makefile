# The two commands: `make demo` and `make test`. Each installs what is
# missing (Debian 12), configures and builds, then runs.
BUILD ?= build
BUILD_WINDOWS ?= build-windows
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-windows build build-windows demo test test-linux test-windows

all: build

deps:
	@bash tools/install-deps.sh tools/packages.txt

deps-windows:
	@bash tools/install-deps.sh tools/packages-windows.txt

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-windows: deps-windows
	cmake -S . -B $(BUILD_WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)

demo: build
	bash tools/demo.sh $(BUILD)

test: test-linux

test-linux: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-windows: build-windows build
	bash tests/windows/run.sh $(BUILD_WINDOWS) $(BUILD)
