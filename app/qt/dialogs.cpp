#include "app/qt/dialogs.h"

#include <QMessageBox>

namespace app {

void MessageBoxDialogs::information(const QString& caption, const QString& text)
{
    QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
}

void MessageBoxDialogs::error(const QString& caption, const QString& text)
{
    QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok);
}

}  // namespace app
