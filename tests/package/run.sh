#!/usr/bin/env bash
# The Debian packages as dpkg-buildpackage made them (make package) and as a
# user gets them: both packages unpacked into a scratch root (dpkg -x),
# nothing taken from the build tree. Checks what the upload holds and what
# lintian says of it, each package's synopsis, where the dependencies came
# from, how the programs are hardened and that their debug symbols are
# theirs, every installed file a desktop reads, then runs the installed
# panel against the installed stand-in on a private bus, on Xvfb and under
# weston, and, as root, the autopkgtest against the packages installed.
#
#   KESMIRA_PRODUCT_FACTS=BUILD/product_facts.sh tests/package/run.sh PACKAGES_DIR
#
# The product's facts (where the boxes are, the call bound, the absence
# message) come from a Linux build, since the packages hold none.
# Prints one line per case and "N passed, M failed"; exits non-zero when a
# case failed.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tools/lib.sh"
packages=$(cd "${1:?usage: run.sh PACKAGES_DIR}" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
app_id=org.kesmira.Kesmira

the_deb() {
  local found=("$packages/$1"_*_amd64.deb)
  ((${#found[@]} == 1)) && [[ -f ${found[0]} ]] || { echo "not one $1 package in $packages: ${found[*]}"; return 1; }
  echo "${found[0]}"
}
kesmira_deb=$(the_deb kesmira) || { echo "$kesmira_deb"; echo "0 passed, 1 failed"; exit 1; }
sim_deb=$(the_deb quendra-sim) || { echo "$sim_deb"; echo "0 passed, 1 failed"; exit 1; }
changes=${kesmira_deb%.deb}.changes
for deb in "$kesmira_deb" "$sim_deb"; do
  dpkg -x "$deb" "$root"
done

# The upload: the source package, both packages and the debug symbols of
# each, every file listed in the .changes there with its checksum.
the_upload_is_whole() {
  [[ -f $changes ]] || fail "no $(basename "$changes")"
  local listed expected name
  listed=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes" | sort | tr '\n' ' ')
  expected=""
  for name in kesmira-dbgsym_VER_amd64.deb kesmira_VER.dsc kesmira_VER.tar.xz kesmira_VER_amd64.buildinfo \
    kesmira_VER_amd64.deb quendra-sim-dbgsym_VER_amd64.deb quendra-sim_VER_amd64.deb; do
    expected+="${name//VER/$(dpkg-deb -f "$kesmira_deb" Version)} "
  done
  [[ $listed == "$expected" ]] || fail "the .changes lists: $listed"
  (cd "$packages" && dscverify --no-sig-check "$(basename "$changes")" >/dev/null 2>&1) ||
    fail "the files do not match their checksums in $(basename "$changes")"
}

# No error, warning or pedantic tag on the source or any package; the
# notes (I:) docs/packaging.md lists stay.
lintian_has_no_errors() {
  local found
  # lintian grumbles when run as root, which CI is; that line is no finding.
  found=$(lintian --pedantic --fail-on error,warning,pedantic "$changes" 2>&1) ||
    fail "$(grep -v '^running with root privileges' <<<"$found")"
}

# Each program's debug symbols are in its -dbgsym package, under its own
# build ID, so that a debugger finds them for the stripped program.
debug_symbols_match() {
  local program deb id
  for program in kesmira quendra-sim; do
    deb=("$packages/$program-dbgsym_"*_amd64.deb)
    [[ -f ${deb[0]} ]] || fail "no $program-dbgsym package"
    id=$(readelf -n "$root/usr/bin/$program" | sed -n 's/^ *Build ID: *//p')
    [[ -n $id ]] || fail "usr/bin/$program has no build ID"
    [[ $(dpkg-deb -c "${deb[0]}") == *"/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"* ]] ||
      fail "$program-dbgsym holds no symbols for build ID $id"
  done
}

# Depends as dpkg-shlibdeps finds them: the C library for both, and Qt's
# widgets for the panel; a hand-written list would miss a library as soon as
# the code links one more.
depends_found_by_shlibdeps() {
  local kesmira sim
  kesmira=$(dpkg-deb -f "$kesmira_deb" Depends)
  sim=$(dpkg-deb -f "$sim_deb" Depends)
  [[ $kesmira == *"libc6 (>= "* && $kesmira == *"libqt6widgets6 (>= "* ]] || fail "kesmira Depends: $kesmira"
  [[ $sim == *"libc6 (>= "* ]] || fail "quendra-sim Depends: $sim"
}

# What the panel loads at run time, not found by dpkg-shlibdeps: the Wayland
# platform and the SVG icon engine.
recommends_what_it_loads() {
  local recommends
  recommends=$(dpkg-deb -f "$kesmira_deb" Recommends)
  [[ $recommends == *qt6-wayland* && $recommends == *libqt6svg6* ]] || fail "kesmira Recommends: $recommends"
}

# Everything lands under /usr, and each file in exactly one package.
files_under_usr_once() {
  local listing
  listing=$( (dpkg-deb -c "$kesmira_deb"; dpkg-deb -c "$sim_deb") | awk '$1 !~ /^d/ {print $6}')
  local outside twice
  outside=$(grep -v '^\./usr/' <<<"$listing")
  [[ -z $outside ]] || fail "outside /usr: $outside"
  twice=$(sort <<<"$listing" | uniq -d)
  [[ -z $twice ]] || fail "in both packages: $twice"
}

# Each package's own synopsis, the first line of its Description, and a long
# description that repeats no package's synopsis.
declare -A synopsis=(
  [kesmira]="panel of four variables of a running Quendra runtime"
  [quendra-sim]="stand-in Quendra runtime on the session bus"
)
each_package_describes_itself() {
  local package deb description line other
  for package in "${!synopsis[@]}"; do
    deb=$(the_deb "$package") || fail "$deb"
    description=$(dpkg-deb -f "$deb" Description)
    [[ $(head -n 1 <<<"$description") == "${synopsis[$package]}" ]] ||
      fail "$package's synopsis is '$(head -n 1 <<<"$description")', expected '${synopsis[$package]}'"
    while read -r line; do
      for other in "${synopsis[@]}"; do
        [[ ${line,,} != "${other,,}" ]] || fail "$package's long description repeats the synopsis '$other'"
      done
    done < <(tail -n +2 <<<"$description")
  done
}

# hardening-check on the installed programs: yes on every line that Debian
# 12's own programs, built with hardening=+all, can be yes on. Control flow
# integrity it cannot say yes to: the C library's start files carry no CET
# note, so the linker drops the program's; that the code was compiled for
# it shows in the endbr64 that opens its functions. Stack clash protection
# is not among Debian 12's flags.
hardened_programs=(kesmira quendra-sim)
hardened_lines=("Position Independent Executable" "Stack protected" "Fortify Source functions"
  "Read-only relocations" "Immediate binding")
hardened_as_debian_builds() {
  local program report line branch_targets
  for program in "${hardened_programs[@]}"; do
    report=$(hardening-check "$root/usr/bin/$program")
    for line in "${hardened_lines[@]}"; do
      grep -q "^ $line: yes" <<<"$report" || fail "$program: $(grep "^ $line" <<<"$report" || echo "no line '$line'")"
    done
    branch_targets=$(objdump -d "$root/usr/bin/$program" | grep -c endbr64)
    ((branch_targets > 0)) || fail "$program: not compiled with -fcf-protection"
  done
}

programs_installed() {
  local program
  for program in kesmira quendra-sim; do
    [[ -x $root/usr/bin/$program ]] || fail "no usr/bin/$program"
    file -b "$root/usr/bin/$program" | grep -q ', stripped' || fail "usr/bin/$program is not stripped"
  done
}

# Each page is there, compressed, renders without a groff warning, and says
# what the issue asked of it.
man_pages_render() {
  local page text
  for page in kesmira quendra-sim; do
    local file=$root/usr/share/man/man1/$page.1.gz
    [[ -f $file ]] || fail "no $page(1)"
    local warnings
    warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
    [[ -z $warnings ]] || fail "groff on $page(1): $warnings"
    text=$(zcat "$file" | MANWIDTH=200 man -l - 2>/dev/null | col -b)
    [[ $text == *EXIT\ STATUS* ]] || fail "$page(1) has no EXIT STATUS"
  done
  text=$(zcat "$root/usr/share/man/man1/kesmira.1.gz" | MANWIDTH=200 man -l - 2>/dev/null | col -b)
  local needed
  for needed in Quendra.Document.10.1 Quendra.Document.10.2 Quendra.Document.11.0 LC_ALL LC_NUMERIC LANG \
    GetRealTimeDB GetVariableValue SetVariableValue --help --version QT_QPA_PLATFORM qt6-wayland; do
    [[ $text == *"$needed"* ]] || fail "kesmira(1) does not mention $needed"
  done
  text=$(zcat "$root/usr/share/man/man1/quendra-sim.1.gz" | MANWIDTH=200 man -l - 2>/dev/null | col -b)
  for needed in --class-id --read-only --set-answer --variables --version; do
    [[ $text == *"$needed"* ]] || fail "quendra-sim(1) does not mention $needed"
  done
}

# Each page's date is the day its package's files carry, both the source's
# time (SOURCE_DATE_EPOCH), never the day of the build.
man_pages_dated_by_the_source() {
  local page deb dated packed
  for page in kesmira quendra-sim; do
    dated=$(zcat "$root/usr/share/man/man1/$page.1.gz" | sed -n 's/^\.TH [^ ]* 1 "\([^"]*\)".*/\1/p')
    deb=$(the_deb "$page") || fail "$deb"
    packed=$(TZ=UTC0 dpkg-deb -c "$deb" | awk -v file="./usr/bin/$page" '$6 == file {print $4}')
    [[ $dated =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ && $dated == "$packed" ]] ||
      fail "$page(1) is dated '$dated', its package's files '$packed'"
  done
}

desktop_entry_valid() {
  local entry=$root/usr/share/applications/$app_id.desktop
  local found
  found=$(desktop-file-validate "$entry" 2>&1) || fail "$found"
  grep -qx 'Exec=kesmira' "$entry" || fail "Exec is not the installed kesmira"
}

# The icon the desktop entry names is an SVG in the hicolor theme, with a
# PNG of each size beside it.
icon_in_hicolor() {
  local name
  name=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$app_id.desktop")
  local icon=$root/usr/share/icons/hicolor/scalable/apps/$name.svg
  [[ -f $icon ]] || fail "no hicolor icon $name.svg"
  file -b "$icon" | grep -q 'SVG' || fail "$name.svg is $(file -b "$icon")"
  local side png
  for side in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${side}x$side/apps/$name.png
    [[ -f $png ]] || fail "no hicolor icon ${side}x$side/apps/$name.png"
    file -b "$png" | grep -q "PNG image data, $side x $side, 8-bit/color RGBA" ||
      fail "${side}x$side/apps/$name.png is $(file -b "$png")"
  done
}

metainfo_valid() {
  local metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
  local found
  found=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "$found"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo launches no $app_id.desktop"
  grep -q '<screenshot type="default">' "$metainfo" || fail "no screenshot"
  local version
  version=$(dpkg-deb -f "$kesmira_deb" Version)
  grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version"
}

panel_reads_and_writes() {
  local found
  found=$(dbus-run-session -- bash "$here/../../tools/on_xvfb.sh" -s "-screen 0 640x480x24" \
    env LC_ALL=C.UTF-8 timeout 120 bash "$here/installed_panel.sh" "$root/usr/bin" 2>&1) || fail "$(tail -n 5 <<<"$found")"
}

# In a Wayland session with no X server: starts, reads, and names its window
# by the installed desktop file.
panel_under_weston() {
  local found
  found=$(dbus-run-session -- env LC_ALL=C.UTF-8 timeout 120 bash "$here/../e2e/wayland.sh" "$root/usr/bin" 2>&1) ||
    fail "$(tail -n 5 <<<"$found")"
}

# debian/tests against the packages installed on this machine, by
# autopkgtest's null server. That installs onto the machine itself, so it
# runs only as root (CI, on a machine of its own), and removes again what
# was not installed before.
autopkgtest_passes() {
  local installed=() package
  for package in kesmira quendra-sim; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || installed+=("$package")
  done
  local found status=0
  found=$(cd "$packages" && timeout 600 autopkgtest "$(basename "$kesmira_deb")" "$(basename "$sim_deb")" \
    "$(basename "${changes%_amd64.changes}").dsc" -- null 2>&1) || status=$?
  ((${#installed[@]} == 0)) || dpkg --purge "${installed[@]}" >/dev/null 2>&1
  ((status == 0)) || fail "autopkgtest ended with $status: $(grep -E 'FAIL|PASS|error' <<<"$found" | tail -n 5)"
  grep -qE '^installed-panel +PASS' <<<"$found" || fail "no PASS for installed-panel: $(tail -n 5 <<<"$found")"
}
as_root=()
if ((EUID == 0)); then
  as_root=(autopkgtest_passes)
else
  echo "SKIP packages: autopkgtest passes: it installs onto this machine, which only root may"
fi

run_cases packages the_upload_is_whole lintian_has_no_errors each_package_describes_itself \
  depends_found_by_shlibdeps recommends_what_it_loads files_under_usr_once programs_installed \
  hardened_as_debian_builds debug_symbols_match man_pages_render man_pages_dated_by_the_source \
  desktop_entry_valid icon_in_hicolor metainfo_valid panel_reads_and_writes panel_under_weston "${as_root[@]}"
