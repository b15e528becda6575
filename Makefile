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
# The Debian packages are built by dpkg-buildpackage, which takes no
# jobserver: its builds take this many jobs of their own (make test gives
# them a share, as they run beside the other builds).
PACKAGE_JOBS ?= $(JOBS)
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
	build-windows build-windows-release demo test test-linux test-windows linux-suites windows-suites \
	bench bench-windows fuzz \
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

# $(call compile,FOLDER[,TARGETS]) builds FOLDER. Under `make -j` the
# build's own make takes its jobs from this one's (the jobserver, which the
# recipe's "+" hands down), so that builds made side by side share the
# jobs instead of each taking them all; alone, a build takes $(JOBS).
compile = cmake --build $(1) $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS)) $(if $(2),--target $(2))

build: deps
	$(call configure,default,$(BUILD),$(CMAKE_FLAGS))
	+$(call compile,$(BUILD))

# Release with GCC, as packaged, and the same with Clang.
build-release: deps
	$(call configure,release,$(BUILD_RELEASE))
	+$(call compile,$(BUILD_RELEASE))

build-release-clang: deps
	$(call configure,release-clang,$(BUILD_CLANG))
	+$(call compile,$(BUILD_CLANG))

# The same tree under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	$(call configure,asan,$(BUILD_ASAN))
	+$(call compile,$(BUILD_ASAN))

# The conversion fuzzer, built with clang's libFuzzer.
build-fuzz: deps
	$(call configure,fuzz,$(BUILD_FUZZ))
	+$(call compile,$(BUILD_FUZZ),fuzz_conversions)

build-windows: deps-windows
	$(call configure,windows,$(BUILD_WINDOWS),$(CMAKE_FLAGS))
	+$(call compile,$(BUILD_WINDOWS))

build-windows-release: deps-windows
	$(call configure,windows-release,$(BUILD_WINDOWS_RELEASE))
	+$(call compile,$(BUILD_WINDOWS_RELEASE))

# The Debian source package and the packages kesmira and quendra-sim (with
# their -dbgsym), as dpkg-buildpackage makes them from debian/, into
# build/packages/ (tools/debian-package.sh).
package: deps
	bash tools/debian-package.sh $(BUILD)/packages $(PACKAGE_JOBS)

# The Windows zip, kesmira.exe and quendra-sim.exe with README.txt, made
# by CPack from the Windows Release build (cpack's preset "windows-release"),
# and beside it the Windows Installer package of the panel, made by wixl.
package-windows: build-windows-release
	rm -rf $(BUILD_WINDOWS)/packages
	cpack --config $(BUILD_WINDOWS_RELEASE)/CPackConfig.cmake -B $(abspath $(BUILD_WINDOWS))/packages
	rm -rf $(BUILD_WINDOWS)/packages/_CPack_Packages
	+$(call compile,$(BUILD_WINDOWS_RELEASE),kesmira_msi)
	cp $(BUILD_WINDOWS_RELEASE)/kesmira-*-x64.msi $(BUILD_WINDOWS)/packages/

# Two checkouts of this tree, in other folders and under another umask, time
# zone, locale and number of jobs, must make byte-identical packages and
# zip (tests/package/reproducible.sh); make test builds and checks them.
check-reproducible: deps deps-windows
	bash tests/package/reproducible.sh $(PACKAGE_JOBS)

demo: build
	bash tools/demo.sh $(BUILD)

# What make test builds, and the tests that are builds themselves (the
# sources in the style of .clang-format, which make format applies; the
# reproducible packages). They are made side by side, sharing
# $(JOBS) jobs (or those of `make -j N test`); dpkg-buildpackage's four
# builds take a quarter of them each beside the rest. Then the Linux and the
# Windows suites run, the two halves side by side.
TEST_BUILDS = format-check build build-asan build-fuzz build-release build-release-clang package \
	build-windows build-windows-release package-windows check-reproducible
SHARE_JOBS = $(shell echo $$(( $(JOBS) / 4 > 2 ? $(JOBS) / 4 : 2 )))
test:
	+$(MAKE) --no-print-directory $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS)) \
	  WERROR=$(WERROR) PACKAGE_JOBS=$(SHARE_JOBS) $(TEST_BUILDS)
	+bash tools/side_by_side.sh $(IN_TURN) "$(MAKE) --no-print-directory linux-suites" \
	  "$(MAKE) --no-print-directory windows-suites"

# The two halves run side by side on a machine of WIDE_JOBS jobs or more
# (JOBS, or N under `make -j N`): the Windows half mostly waits on Wine. On
# fewer cores the Linux suites' deadlines, a few call bounds, are not to be
# shared with Wine's load: there the halves take turns, and so do the Linux
# suites' two lines (linux-suites).
WIDE_JOBS ?= 8
RUN_JOBS = $(or $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS))),$(JOBS))
WIDE = $(shell [ $(RUN_JOBS) -ge $(WIDE_JOBS) ] && echo wide)
IN_TURN = $(if $(WIDE),,--in-turn)

# Everything `make test` builds, it builds with warnings as errors.
test test-linux test-windows: WERROR = ON

# test-linux and test-windows build and test one half; linux-suites and
# windows-suites run a half's tests on the builds as they are.
test-linux: format-check build build-asan build-fuzz build-release build-release-clang package
	+$(MAKE) --no-print-directory linux-suites

test-windows: build-windows build-windows-release build package-windows
	+$(MAKE) --no-print-directory windows-suites

# The sanitizer run fails on any report, from a test or a program it started
# (tests/sanitizers/); the fuzzer gets a short bounded run from its seeds.
# Both Release builds run every test too: the optimiser is where the two
# compilers differ most.
# The packages are tested as installed from themselves (tests/package/).
# The suites share nothing (every test has its own bus and display, every
# build its own folder, and what a test stops is in a process group of its
# own, tools/own_process_group.py): on a wide machine they run in two lines
# side by side, each line's suites in turn with half the jobs, the two full
# suites of end-to-end tests (default, release) in one line and the rest in
# the other, so that at most two suites' end-to-end tests run at once.
SUITE_JOBS ?= $(if $(WIDE),$(shell echo $$(( $(RUN_JOBS) / 2 ))),$(RUN_JOBS))
linux-suites:
	bash tools/side_by_side.sh $(IN_TURN) \
	  "bash tools/side_by_side.sh --in-turn \
	     'ctest --test-dir $(BUILD) --output-on-failure -j $(SUITE_JOBS)' \
	     'ctest --test-dir $(BUILD_RELEASE) --output-on-failure -j $(SUITE_JOBS)'" \
	  "bash tools/side_by_side.sh --in-turn \
	     'ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(SUITE_JOBS) -LE e2e' \
	     'bash tests/fuzz/run.sh $(BUILD_FUZZ) 15' \
	     'ctest --test-dir $(BUILD_CLANG) --output-on-failure -j $(SUITE_JOBS)' \
	     'KESMIRA_PRODUCT_FACTS=$(abspath $(BUILD))/product_facts.sh bash tests/package/run.sh $(BUILD)/packages'"

bench: build
	bash bench/run.sh $(BUILD)

# The Windows build under Wine, as shipped (Release): start-up against a bare
# Win32 window, a read and a write against a raw late-bound client.
# The stand-in's start is waited for in call bounds, which the product facts
# of the Linux build give.
bench-windows: build build-windows-release
	KESMIRA_PRODUCT_FACTS=$(abspath $(BUILD))/product_facts.sh bash bench/windows/run.sh $(BUILD_WINDOWS_RELEASE)

fuzz: build-fuzz
	bash tests/fuzz/run.sh $(BUILD_FUZZ) 60

# The zip is tested as unpacked from itself (tests/windows/package.sh), the
# MSI as installed, upgraded and removed in a Wine prefix of its own
# (tests/windows/msi.sh). They share nothing (each its own prefix and
# display), and mostly wait on Wine, so they run side by side.
windows-suites:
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
