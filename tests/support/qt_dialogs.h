#pragma once

// The Qt window's message boxes, answered by the test: each is recorded
// with its owner, and none waits for a person; and the real boxes, answered
// by the test within a deadline.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "app/qt/dialogs.h"
#include "automation/call_bound.h"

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

// The message box that is up, if one is: the active modal window, or else
// any shown box, for one the window system has not made active (yet).
inline QMessageBox* shownMessageBox()
{
    if (auto* active = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs `action`, which may show a real message box and wait in it for an
// answer: hands the box to `inspect`, then presses its OK, as the operator
// would. Returns whether a box came. A modal window still up once `within`
// has passed, a box or any other, is closed, so that the action returns and
// a test that waited for a box fails at once, not at its timeout.
inline bool answerMessageBox(const std::function<void()>& action, const std::function<void(QMessageBox&)>& inspect,
                             std::chrono::milliseconds within = automation::kCallBound)
{
    bool answered = false;
    const QDeadlineTimer deadline(within);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (QMessageBox* box = shownMessageBox()) {
            poll.stop();
            answered = true;
            inspect(*box);
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(QMessageBox::Ok);
        } else if (deadline.hasExpired()) {
            poll.stop();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->isModal()) {
                    if (auto* dialog = qobject_cast<QDialog*>(window))
                        dialog->reject();
                    else
                        window->close();
                }
        }
    });
    poll.start(10);
    action();
    poll.stop();
    return answered;
}

}  // namespace tests::support
