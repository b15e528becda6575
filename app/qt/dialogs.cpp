#include "app/qt/dialogs.h"

#include <QMessageBox>

namespace app::qt {
namespace {

constexpr int kLongestUnbrokenRun = 40;

// A label breaks lines only between words, so a long run without a blank (a
// path, a runtime's code) would make the box wider than the screen. A
// zero-width space now and then gives it places to break, and shows nothing.
QString withBreakOpportunities(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / kLongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongestUnbrokenRun && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

void show(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, withBreakOpportunities(text), QMessageBox::Ok, owner);
    // A runtime's message is text, never markup that would be rendered.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

void MessageBoxDialogs::information(QWidget* owner, const QString& caption, const QString& text)
{
    show(owner, QMessageBox::Information, caption, text);
}

void MessageBoxDialogs::error(QWidget* owner, const QString& caption, const QString& text)
{
    show(owner, QMessageBox::Critical, caption, text);
}

}  // namespace app::qt
