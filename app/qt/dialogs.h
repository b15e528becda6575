#pragma once

#include <QString>

class QWidget;

namespace app::qt {

// The modal messages the program shows. Tests put a scripted answer in its
// place, so that no message box waits for a person. The owner, when there is
// one, is the window the message sits over; before the window is shown there
// is none.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void error(QWidget* owner, const QString& caption, const QString& text) = 0;
};

class MessageBoxDialogs : public Dialogs {
public:
    void information(QWidget* owner, const QString& caption, const QString& text) override;
    void error(QWidget* owner, const QString& caption, const QString& text) override;
};

}  // namespace app::qt
