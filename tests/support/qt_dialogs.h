#pragma once

// The Qt window's message boxes, answered by the test: each is recorded
// with its owner, and none waits for a person.

#include <QString>
#include <QStringList>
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
    // Each box as one line, "kind: text", in the order shown.
    QStringList lines() const
    {
        QStringList all;
        for (const RecordedDialog& dialog : shown)
            all << dialog.kind + ": " + dialog.text;
        return all;
    }
    std::vector<RecordedDialog> shown;
};

}  // namespace tests::support
