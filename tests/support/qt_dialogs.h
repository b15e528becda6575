#pragma once

// The Qt window's message boxes, answered by the test: each is recorded
// with its owner, and none waits for a person.

#include <QString>
#include <QWidget>
#include <vector>

#include "app/qt/dialogs.h"

namespace tests::support {

struct RecordedDialog {
    QString kind;
    QWidget* owner;
    QString caption;
    QString text;
};

class ScriptedDialogs : public app::qt::Dialogs {
public:
    void information(QWidget* owner, const QString& caption, const QString& text) override
    {
        shown.push_back({"information", owner, caption, text});
    }
    void error(QWidget* owner, const QString& caption, const QString& text) override
    {
        shown.push_back({"error", owner, caption, text});
    }
    std::vector<RecordedDialog> shown;
};

}  // namespace tests::support
