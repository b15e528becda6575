#!/usr/bin/env bash
# The Windows Installer package as an administrator deploys it, under Wine in
# a prefix of its own: what its tables hold for a per-user install (Wine's
# msiexec always installs per machine, so that install is read, not run),
# then msiexec /i ... /qn, the Start-menu shortcut starting the panel against
# quendra-sim.exe, the uninstall entry, the same version installed again and
# a newer one over it, and msiexec /x leaving nothing behind.
#
#   KESMIRA_PRODUCT_FACTS=BUILD_LINUX/product_facts.sh msi.sh MSI BUILD_WINDOWS
#
# BUILD_WINDOWS is the build whose quendra-sim.exe is the stand-in, and whose
# kesmira.exe, README.txt and strip make the newer version. Needs DISPLAY
# (tools/on_xvfb.sh). Prints one line per case and "N passed, M failed".
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
msi=$(cd "$(dirname "${1:?usage: msi.sh MSI BUILD_WINDOWS}")" && pwd)/$(basename "$1")
build=$(cd "${2:?usage: msi.sh MSI BUILD_WINDOWS}" && pwd)
: "${DISPLAY:?needs an X display}"
source "$here/wine.sh"
load_product_facts "${KESMIRA_PRODUCT_FACTS:-}"
scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
# A prefix of its own, so that nothing the package does reaches the build's.
mkdir "$scratch/build"
wine_prepare "$scratch/build" || exit 1
WINDOWS_BIN=$build/bin
drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/Program\ Files/Kesmira
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
event_source_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Kesmira'
version=$(sed -n 's/.*project(Kesmira VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")

table() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
property() { table Property | awk -F'\t' -v name="$1" '$1 == name {print $2}'; }

# One package for both scopes: ALLUSERS=2 with MSIINSTALLPERUSER=1 chooses
# the user's, no elevation is asked for (bit 8 of the word count), and what
# only a machine can hold is per machine only.
per_user_in_the_tables() {
  [[ $(property ALLUSERS) == 2 ]] || fail "ALLUSERS is '$(property ALLUSERS)', expected 2"
  [[ $(property MSIINSTALLPERUSER) == 1 ]] || fail "MSIINSTALLPERUSER is '$(property MSIINSTALLPERUSER)', expected 1"
  local word_count
  word_count=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
  ((word_count & 8)) || fail "the word count $word_count asks for elevation"
  local condition
  condition=$(table Component | awk -F'\t' '$1 == "EventSource" {print $5}')
  [[ $condition == "ALLUSERS = 1" ]] || fail "the event source's condition is '$condition'"
  # The shortcut's key path follows the scope: HKMU, -1 in the table.
  local roots
  roots=$(table Registry | awk -F'\t' '$6 == "MenuShortcut" {print $2}')
  [[ $roots == -1 ]] || fail "the shortcut's registry root is '$roots', expected -1 (HKMU)"
}

# The panel and its README, and not the stand-in, which is for testing.
holds_the_panel_alone() {
  local files
  files=$(table File | awk -F'\t' '{print $3}' | sort | tr '\n' ' ')
  [[ $files == "README.txt kesmira.exe " ]] || fail "the files are $files"
  [[ $(property ProductVersion) == "$version" ]] || fail "ProductVersion $(property ProductVersion), expected $version"
  local icon
  icon=$(table Shortcut | awk -F'\t' '$1 == "KesmiraShortcut" {print $9}')
  [[ -n $icon && $icon == "$(property ARPPRODUCTICON)" ]] || fail "the shortcut's icon '$icon' is not the product's"
}

# The entries under the uninstall key named Kesmira, one "KEY VERSION" each.
uninstall_entries() {
  wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY_/ {key = $0; name = ""; shown = ""}
    $1 == "DisplayName" {name = $3}
    $1 == "DisplayVersion" {shown = $3}
    name == "Kesmira" && shown != "" {print key, shown; name = ""}'
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
shortcuts() { find "$drive_c" -name 'Kesmira.lnk' 2>/dev/null; }

msiexec() {
  local status=0
  timeout 120 wine msiexec "$@" >"$work/msiexec.log" 2>&1 </dev/null || status=$?
  return $status
}

installs() {
  msiexec /i "$msi" /qn || fail "msiexec /i ended with $?: $(tail -n 3 "$work/msiexec.log")"
  [[ -f $install_dir/kesmira.exe && -f $install_dir/README.txt ]] || fail "not in Program Files: $(ls "$install_dir" 2>&1)"
  [[ ! -e $install_dir/quendra-sim.exe ]] || fail "quendra-sim.exe was installed"
  [[ -n $(shortcuts) ]] || fail "no Start-menu shortcut"
  key_exists "$event_source_key" || fail "no event source installed per machine"
  # The installed panel is the message file, as an expandable string.
  local message_file
  message_file=$(wine reg query "$event_source_key" /v EventMessageFile 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *EventMessageFile *//p')
  [[ $message_file == "REG_EXPAND_SZ    C:\Program Files\Kesmira\kesmira.exe" ]] ||
    fail "EventMessageFile is '$message_file', expected the installed kesmira.exe as REG_EXPAND_SZ"
  wine reg query "$event_source_key" /v TypesSupported 2>/dev/null | grep -qE 'REG_DWORD +0x7' ||
    fail "TypesSupported is not 7"
}

# Name, version and publisher in the entry, and the icon it shows, which
# Windows Installer keeps as the product's icon.
uninstall_entry_is_there() {
  local entries key
  entries=$(uninstall_entries)
  [[ $(wc -l <<<"$entries") == 1 && $entries == *" $version" ]] || fail "the entries are: $entries"
  key=${entries% *}
  wine reg query "$key" /v Publisher 2>/dev/null | grep -q 'The Kesmira developers' || fail "no publisher in $key"
  local icon
  icon=$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *ProductIcon *REG_SZ *//p' | grep -i 'kesmira.ico$')
  [[ -n $icon && -f $(winepath -u "$icon" 2>/dev/null) ]] || fail "no product icon: '$icon'"
}

# The installed panel's processes in this prefix. Opened through its
# shortcut it is no child of ours: wine start returns at once for a .lnk.
installed_panels() {
  local pid
  for pid in $(pgrep -f 'Program Files.Kesmira.kesmira.exe'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
}
no_installed_panel() { [[ -z $(installed_panels) ]]; }

cleanup() {
  no_installed_panel || wine taskkill /im kesmira.exe >/dev/null 2>&1
  sim_stop
}

# The shortcut, opened as the shell opens it, starts the installed panel,
# which reads the stand-in's values, and closes when asked.
shortcut_starts_the_panel() {
  local lnk log=$work/sim.log
  lnk=$(shortcuts | head -n 1)
  [[ -n $lnk ]] || fail "no shortcut"
  sim_start "$log" || fail "quendra-sim.exe did not start: $(cat "$log")"
  wine start /unix "$lnk" >/dev/null 2>&1 || fail "wine start cannot open $lnk"
  wait_until "$(bounds 6)" grep -qF "call GetVariableValue ${row_paths[-1]} -> " "$log" ||
    fail "the panel never read the stand-in: $(tail -n 3 "$log")"
  [[ -n $(installed_panels) ]] || fail "the panel that read is not the installed one"
  wine taskkill /im kesmira.exe >/dev/null 2>&1 || fail "no kesmira.exe to close"
  wait_until "$(bounds 4)" no_installed_panel || fail "the panel did not end when closed"
}

# The same version again is a repair of the one installed; a newer version
# removes the older (a major upgrade). One entry either way.
reinstall_and_upgrade_leave_one_entry() {
  msiexec /i "$msi" /qn || fail "installing the same version again ended with $?"
  [[ $(uninstall_entries | wc -l) == 1 ]] || fail "after the same version again: $(uninstall_entries)"
  local strip newer=$scratch/kesmira-newer.msi
  strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
  SOURCE_DATE_EPOCH=$(date +%s) bash "$here/../../packaging/windows/msi.sh" "$newer" "$version.1" \
    "$build/bin/kesmira.exe" "$build/packaging/README.txt" "$here/../../packaging/windows/kesmira.ico" "$strip" \
    >"$work/newer.log" 2>&1 || fail "cannot build a newer package: $(tail -n 3 "$work/newer.log")"
  msiexec /i "$newer" /qn || fail "installing $version.1 ended with $?: $(tail -n 3 "$work/msiexec.log")"
  local entries
  entries=$(uninstall_entries)
  [[ $(wc -l <<<"$entries") == 1 && $entries == *" $version.1" ]] || fail "after the upgrade: $entries"
  [[ -f $install_dir/kesmira.exe && -n $(shortcuts) ]] || fail "the upgrade left no panel or shortcut"
}

# Every file, shortcut, registry value and key the package added is gone.
removes_everything() {
  local code
  code=$(uninstall_entries | sed -n 's/.*\\\({[0-9A-F-]*}\) .*/\1/p')
  [[ -n $code ]] || fail "nothing installed to remove"
  msiexec /x "$code" /qn || fail "msiexec /x ended with $?: $(tail -n 3 "$work/msiexec.log")"
  [[ ! -e $install_dir ]] || fail "left in Program Files: $(find "$install_dir")"
  [[ -z $(shortcuts) ]] || fail "shortcut left: $(shortcuts)"
  [[ -z $(uninstall_entries) ]] || fail "entry left: $(uninstall_entries)"
  local key
  for key in "$event_source_key" 'HKLM\Software\Kesmira' 'HKCU\Software\Kesmira'; do
    ! key_exists "$key" || fail "key left: $key"
  done
  [[ -z $(find "$drive_c/windows/Installer" -iname 'kesmira.ico' 2>/dev/null) ]] || fail "the product icon is left"
}

run_cases "windows msi" per_user_in_the_tables holds_the_panel_alone installs uninstall_entry_is_there \
  shortcut_starts_the_panel reinstall_and_upgrade_leave_one_entry removes_everything
