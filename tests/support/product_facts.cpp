// Writes the product's facts that the test scripts need as a shell file to
// source, so that a script follows the product's own tables and constants
// instead of restating them:
//
//   call_bound_ms         the bound on one call into the runtime
//   absence_message       what the panel says when no runtime is running
//   advice_runtime_gone, advice_bus_gone, advice_started_anew,
//   advice_let_go, advice_timed_out
//                         what a report advises after such an error
//   row_paths, row_boxes  the binding table, one element per row
//   box_names             each row's box as it is named: its label's caption
//   button_caption        what the button says
//   box_x, box_y          the centres of the boxes at 96 dots per inch,
//                         box_y[1] the first row's (box_y[0] is unused)
//   button                the centre of the button at 96 dots per inch
//   client_twips          the window's client area, width and height, in
//                         twips (1/1440 inch), for any resolution
//   box_twips_x, box_twips_y, button_twips
//                         the same centres in twips
//
//   product_facts FILE
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "app/failure_text.h"
#include "app/form_layout.h"
#include "automation/call_bound.h"
#include "exchange/variable_binding.h"
#include "runtime_link/runtime_link.h"

namespace {

constexpr int kScriptDpi = 96;

std::string quoted(std::string_view text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Every name asked for is one of the table's: the bindings name its boxes,
// and the button is found in it.
const app::ControlSpec& controlOf(std::string_view name)
{
    return *std::ranges::find(app::kControls, name, &app::ControlSpec::name);
}

app::PixelRect placeOf(std::string_view name) { return app::pixelRect(controlOf(name), kScriptDpi); }

int centreX(const app::PixelRect& place) { return place.left + place.width / 2; }
int centreY(const app::PixelRect& place) { return place.top + place.height / 2; }
int twipsX(std::string_view name) { return controlOf(name).left + controlOf(name).width / 2; }
int twipsY(std::string_view name) { return controlOf(name).top + controlOf(name).height / 2; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: product_facts FILE\n";
        return 64;
    }
    std::ofstream out(argv[1]);
    out << "call_bound_ms=" << automation::kCallBound.count() << '\n';
    out << "absence_message=" << quoted(runtime_link::kAbsenceMessage) << '\n';
    using Finding = automation::Error::Finding;
    const std::pair<const char*, Finding> advice[] = {{"runtime_gone", Finding::RuntimeGone},
                                                      {"bus_gone", Finding::BusGone},
                                                      {"started_anew", Finding::StartedAnew},
                                                      {"let_go", Finding::Disconnected},
                                                      {"timed_out", Finding::TimedOut}};
    for (const auto& [name, finding] : advice)
        out << "advice_" << name << '=' << quoted(app::adviceFor(finding)) << '\n';
    out << "row_paths=(";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << quoted(row.path);
    out << " )\nrow_boxes=(";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << quoted(row.textBox);
    out << " )\nbox_names=(";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << quoted(app::labelCaptionOf(row.textBox));
    out << " )\nbox_y=( 0";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << centreY(placeOf(row.textBox));
    out << " )\nbox_x=" << centreX(placeOf(exchange::kBindings.front().textBox)) << '\n';
    out << "client_twips=( " << app::kClientWidthTwips << ' ' << app::kClientHeightTwips << " )\n";
    out << "box_twips_y=( 0";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << twipsY(row.textBox);
    out << " )\nbox_twips_x=" << twipsX(exchange::kBindings.front().textBox) << '\n';
    for (const app::ControlSpec& entry : app::kControls)
        if (entry.kind == app::ControlKind::Button) {
            out << "button=( " << centreX(placeOf(entry.name)) << ' ' << centreY(placeOf(entry.name)) << " )\n";
            out << "button_twips=( " << twipsX(entry.name) << ' ' << twipsY(entry.name) << " )\n";
            out << "button_caption=" << quoted(entry.caption) << '\n';
        }
    out.close();
    return out ? 0 : 1;
}
