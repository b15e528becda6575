#pragma once

// The Qt window's message boxes, answered by the test: each is recorded
// with its owner, and none waits for a person.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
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
        show({"information", owner, caption, text});
    }
    void error(QWidget* owner, const QString& caption, const QString& text) override
    {
        show({"error", owner, caption, text});
    }
    std::vector<RecordedDialog> shown;
    // Each box shown as "kind: text", the first first.
    QStringList summary() const
    {
        QStringList all;
        for (const RecordedDialog& dialog : shown)
            all << dialog.kind + ": " + dialog.text;
        return all;
    }
    // Runs while a box is up, as an event its modal loop hands on would.
    std::function<void()> whileShown;

private:
    void show(RecordedDialog dialog)
    {
        shown.push_back(std::move(dialog));
        if (whileShown)
            whileShown();
    }
};

}  // namespace tests::support
