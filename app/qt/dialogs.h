#pragma once

#include <QString>

namespace app {

// The modal messages the program shows. Tests put a scripted answer in its
// place, so that no message box waits for a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(const QString& caption, const QString& text) = 0;
    virtual void error(const QString& caption, const QString& text) = 0;
};

class MessageBoxDialogs : public Dialogs {
public:
    void information(const QString& caption, const QString& text) override;
    void error(const QString& caption, const QString& text) override;
};

}  // namespace app
