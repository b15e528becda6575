#pragma once

class QString;
class QWidget;

namespace app::qt {

// Gives the program's windows its icon: before the first frame the one built
// into the program, which needs neither an image plugin nor an icon engine;
// once `window` has shown its first frame, the installed icon theme's icon
// `themeName`, when the theme has one, so that the desktop's own icon wins.
void useWindowIcons(QWidget& window, const QString& themeName);

}  // namespace app::qt
