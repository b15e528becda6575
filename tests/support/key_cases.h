#pragma once

// The keys of the window, the same on both platforms: each either presses
// "Set Values" or does nothing at all. Each platform's test turns a key into
// its toolkit's key event.

#include <vector>

namespace tests::support {

enum class Key { Return, KeypadEnter, Space, Escape, S, V, One };

struct KeyCase {
    const char* name;
    const char* focus;  // the control that has the focus
    Key key;
    bool alt;
    bool presses;
};

inline const std::vector<KeyCase>& keyCases()
{
    static const std::vector<KeyCase> cases = {
        {"Return on Set Values", "Command1", Key::Return, false, true},
        {"keypad Enter on Set Values", "Command1", Key::KeypadEnter, false, true},
        {"Space on Set Values", "Command1", Key::Space, false, true},
        {"Escape on Set Values", "Command1", Key::Escape, false, false},
        {"Return in Text1", "Text1", Key::Return, false, false},
        {"keypad Enter in Text1", "Text1", Key::KeypadEnter, false, false},
        {"Escape in Text1", "Text1", Key::Escape, false, false},
        {"keypad Enter in Text2", "Text2", Key::KeypadEnter, false, false},
        {"Return in Text4", "Text4", Key::Return, false, false},
        {"keypad Enter in Text4", "Text4", Key::KeypadEnter, false, false},
        {"Escape in Text4", "Text4", Key::Escape, false, false},
        {"Alt+S in Text1", "Text1", Key::S, true, false},
        {"Alt+V in Text3", "Text3", Key::V, true, false},
        {"Alt+1 in Text2", "Text2", Key::One, true, false},
    };
    return cases;
}

}  // namespace tests::support
