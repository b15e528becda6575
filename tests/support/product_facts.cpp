// Writes the product's facts that the test scripts need as a shell file to
// source, so that a script follows the product's own tables and constants
// instead of restating them:
//
//   call_bound_ms         the bound on one call into the runtime
//   absence_message       what the panel says when no runtime is running
//   row_paths, row_boxes  the binding table, one element per row
//   box_x, box_y          the centres of the boxes at 96 dots per inch,
//                         box_y[1] the first row's (box_y[0] is unused)
//   button                the centre of the button at 96 dots per inch
//
//   product_facts FILE
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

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

app::PixelRect placeOf(std::string_view name)
{
    for (const app::ControlSpec& entry : app::kControls)
        if (entry.name == name)
            return app::pixelRect(entry, kScriptDpi);
    return {};
}

int centreX(const app::PixelRect& place) { return place.left + place.width / 2; }
int centreY(const app::PixelRect& place) { return place.top + place.height / 2; }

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
    out << "row_paths=(";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << quoted(row.path);
    out << " )\nrow_boxes=(";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << quoted(row.textBox);
    out << " )\nbox_y=( 0";
    for (const exchange::VariableBinding& row : exchange::kBindings)
        out << ' ' << centreY(placeOf(row.textBox));
    out << " )\nbox_x=" << centreX(placeOf(exchange::kBindings.front().textBox)) << '\n';
    for (const app::ControlSpec& entry : app::kControls)
        if (entry.kind == app::ControlKind::Button)
            out << "button=( " << centreX(placeOf(entry.name)) << ' ' << centreY(placeOf(entry.name)) << " )\n";
    out.close();
    return out ? 0 : 1;
}
