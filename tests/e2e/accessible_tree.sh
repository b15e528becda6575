#!/usr/bin/env bash
# What a screen reader sees on a healthy bus: the panel's window on the
# accessibility bus, each box named by its label through a labelled-by
# relation, and the Set Values button. The accessibility bus is started as a
# desktop starts it, through the session bus.
source "$(dirname "$0")/lib.sh"

a11y=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress |
  sed -E "s/^\('(.*)',\)$/\1/")
[[ -n $a11y ]] || fail "no accessibility bus"
registry() {
  gdbus call --address "$a11y" --dest org.a11y.atspi.Registry --object-path /org/a11y/atspi/accessible/root \
    --method org.a11y.atspi.Accessible.GetChildren
}
registry >/dev/null || fail "no accessibility registry"

start_sim
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$bin/kesmira" &
wait_window NORMAL >/dev/null
app_name() { registry | grep -o "':[0-9.]*'" | head -n 1 | tr -d "'"; }
wait_until "$(bounds 2)" app_name >/dev/null || fail "the panel did not register with the accessibility registry"
app=$(app_name)

ask() { gdbus call --address "$a11y" --dest "$app" --object-path "$1" --method "$2" "${@:3}"; }
children() { ask "$1" org.a11y.atspi.Accessible.GetChildren | grep -o "/org/a11y/atspi/accessible/[0-9a-z]*"; }
name() { ask "$1" org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible Name | sed -E "s/^\(<'(.*)'>,\)$/\1/"; }
role() { ask "$1" org.a11y.atspi.Accessible.GetRoleName | sed -E "s/^\('(.*)',\)$/\1/"; }
# The targets of one relation type (2: labelled by).
related() { ask "$1" org.a11y.atspi.Accessible.GetRelationSet | grep -oE "uint32 $2, \[[^]]*\]" | grep -o "/org/a11y/atspi/accessible/[0-9]*"; }

window=$(children /org/a11y/atspi/accessible/root | head -n 1)
[[ $(name "$window") == Kesmira ]] || fail "the window is named '$(name "$window")'"
boxes=() button=
for child in $(children "$window"); do
  case $(role "$child") in
    text)
      label=$(related "$child" 2)
      [[ -n $label ]] || fail "the box '$(name "$child")' is labelled by nothing"
      [[ $(name "$child") == "$(name "$label")" ]] || fail "the box '$(name "$child")' is labelled by '$(name "$label")'"
      boxes+=("$(name "$child")")
      ;;
    "push button") button=$(name "$child") ;;
  esac
done
[[ ${boxes[*]} == "${box_names[*]}" ]] || fail "the boxes are: ${boxes[*]}"
[[ $button == "$button_caption" ]] || fail "the button is '$button'"
echo "accessible tree: ${#boxes[@]} boxes named by their labels, and the button"
