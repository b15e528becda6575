# The two commands: `make demo` and `make test`. Each installs what is
# missing (Debian 12), configures and builds, then runs. Every configuration
# is a preset of CMakePresets.json; the folders below are the presets' own.
BUILD ?= build
BUILD_RELEASE ?= build-release
BUILD_CLANG ?= build-release-clang
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_WINDOWS ?= build-windows
BUILD_WINDOWS_RELEASE ?= build-windows-release
JOBS ?= $(shell nproc)
# Extra cache settings for `make build` and `make build-windows`.
CMAKE_FLAGS ?=
# Warnings are errors in `make test`, and so in CI, and never in a user's
# own build (`make WERROR=ON build` asks for it).
WERROR ?= OFF
# The time the Windows packages' files carry: the last commit's, unless
# given; a tarball of `git archive` has it in cmake/commit_time.txt. The
# builds see it too, so that a tool that stamps its output takes this time.
# The Debian packages take debian/changelog's instead.
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell grep -xE '[0-9]+' cmake/commit_time.txt 2>/dev/null || git log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all deps deps-windows build build-release build-release-clang build-asan build-fuzz \
	build-windows build-windows-release demo test test-linux test-windows bench bench-windows fuzz \
	package package-windows check-reproducible format format-check

all: build

deps:
	@bash tools/install-deps.sh tools/packages.txt

# After deps: two package installs at once would wait on each other's lock,
# or fail, when the builds are made side by side (make -j).
deps-windows: deps
	@bash tools/install-deps.sh tools/packages-windows.txt

# $(call configure,PRESET,FOLDER[,EXTRA]) configures FOLDER from PRESET.
configure = cmake --preset $(1) -B $(2) -DKESMIRA_WERROR=$(WERROR) $(3)

build: deps
	$(call configure,default,$(BUILD),$(CMAKE_FLAGS))
	cmake --build $(BUILD) -j $(JOBS)

# Release with GCC, as packaged, and the same with Clang.
build-release: deps
	$(call configure,release,$(BUILD_RELEASE))
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

build-release-clang: deps
	$(call configure,release-clang,$(BUILD_CLANG))
	cmake --build $(BUILD_CLANG) -j $(JOBS)

# The same tree under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	$(call configure,asan,$(BUILD_ASAN))
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The conversion fuzzer, built with clang's libFuzzer.
build-fuzz: deps
	$(call configure,fuzz,$(BUILD_FUZZ))
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_conversions

build-windows: deps-windows
	$(call configure,windows,$(BUILD_WINDOWS),$(CMAKE_FLAGS))
	cmake --build $(BUILD_WINDOWS) -j $(JOBS)

build-windows-release: deps-windows
	$(call configure,windows-release,$(BUILD_WINDOWS_RELEASE))
	cmake --build $(BUILD_WINDOWS_RELEASE) -j $(JOBS)

# The Debian source package and the packages kesmira and quendra-sim (with
# their -dbgsym), as dpkg-buildpackage makes them from debian/, into
# build/packages/ (tools/debian-package.sh).
package: deps
	bash tools/debian-package.sh $(BUILD)/packages $(JOBS)

# The Windows zip, kesmira.exe and quendra-sim.exe with README.txt, made
# by CPack from the Windows Release build (cpack's preset "windows-release"),
# and beside it the Windows Installer package of the panel, made by wixl.
package-windows: build-windows-release
	rm -rf $(BUILD_WINDOWS)/packages
	cpack --config $(BUILD_WINDOWS_RELEASE)/CPackConfig.cmake -B $(abspath $(BUILD_WINDOWS))/packages
	rm -rf $(BUILD_WINDOWS)/packages/_CPack_Packages
	cmake --build $(BUILD_WINDOWS_RELEASE) --target kesmira_msi
	cp $(BUILD_WINDOWS_RELEASE)/kesmira-*-x64.msi $(BUILD_WINDOWS)/packages/

# Two checkouts of this tree, in other folders and under another umask, time
# zone, locale and number of jobs, must make byte-identical packages and
# zip (tests/package/reproducible.sh). CI runs it after make test.
check-reproducible: deps deps-windows
	bash tests/package/reproducible.sh $(JOBS)

demo: build
	bash tools/demo.sh $(BUILD)

# Both halves share nothing but the Linux build, made first: `make -j 2
# test` (as CI runs it) builds and tests them side by side.
test: test-linux test-windows

# Everything `make test` builds, it builds with warnings as errors.
test test-linux test-windows: WERROR = ON

# The sanitizer run fails on any report, from a test or a program it started
# (tests/sanitizers/); the fuzzer gets a short bounded run from its seeds.
# Both Release builds run every test too: the optimiser is where the two
# compilers differ most.
# The packages are tested as installed from themselves (tests/package/).
# The sources must be in the style of .clang-format (make format applies it).
# The suites share nothing (every test has its own bus and display, every
# build its own folder), but they run in turn, each with all the jobs: their
# end-to-end waits are deadlines of a few call bounds, which six suites at
# once on one machine made tests miss.
SUITE_JOBS ?= $(JOBS)
test-linux: format-check build build-asan build-fuzz build-release build-release-clang package
	bash tools/side_by_side.sh --in-turn \
	  "ctest --test-dir $(BUILD) --output-on-failure -j $(SUITE_JOBS)" \
	  "ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(SUITE_JOBS) -LE e2e" \
	  "bash tests/fuzz/run.sh $(BUILD_FUZZ) 15" \
	  "ctest --test-dir $(BUILD_RELEASE) --output-on-failure -j $(SUITE_JOBS)" \
	  "ctest --test-dir $(BUILD_CLANG) --output-on-failure -j $(SUITE_JOBS)" \
	  "KESMIRA_PRODUCT_FACTS=$(abspath $(BUILD))/product_facts.sh bash tests/package/run.sh $(BUILD)/packages"

bench: build
	bash bench/run.sh $(BUILD)

# The Windows build under Wine, as shipped (Release): start-up against a bare
# Win32 window, a read and a write against a raw late-bound client.
bench-windows: build-windows-release
	bash bench/windows/run.sh $(BUILD_WINDOWS_RELEASE)

fuzz: build-fuzz
	bash tests/fuzz/run.sh $(BUILD_FUZZ) 60

# The zip is tested as unpacked from itself (tests/windows/package.sh), the
# MSI as installed, upgraded and removed in a Wine prefix of its own
# (tests/windows/msi.sh). They share nothing (each its own prefix and
# display), and mostly wait on Wine, so they run side by side.
test-windows: build-windows build-windows-release build package-windows
	bash tools/side_by_side.sh \
	  "bash tests/windows/run.sh $(BUILD_WINDOWS) $(BUILD)" \
	  "bash tests/windows/run.sh $(BUILD_WINDOWS_RELEASE) $(BUILD)" \
	  "bash tests/windows/package.sh $(BUILD_WINDOWS)/packages/kesmira-*-windows-x64.zip $(BUILD_WINDOWS_RELEASE)" \
	  "KESMIRA_PRODUCT_FACTS=$(abspath $(BUILD))/product_facts.sh bash tools/on_xvfb.sh -s '-screen 0 1024x768x24' \
	     bash tests/windows/msi.sh $(BUILD_WINDOWS)/packages/kesmira-*-x64.msi $(BUILD_WINDOWS_RELEASE)"

# The tree's C++ sources in the style of .clang-format. The include checker's
# test tree is left as it is: its faults are listed by line.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' ':!:tests/arrows/fixture')

format: deps
	clang-format -i $(FORMAT_FILES)

# Lists every file whose format differs, and fails if there is one.
format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)
