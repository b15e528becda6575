#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "app/failure_report.h"
#include "app/qt/dialogs.h"
#include "app/qt/line_edit_field.h"
#include "automation/number_format.h"
#include "exchange/text_field.h"
#include "runtime_link/runtime_link.h"

namespace app::qt {

class Form1 : public QWidget, private runtime_link::Host, private exchange::TextFields {
    Q_OBJECT

public:
    Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format);

    // Attaches to the runtime and fills the boxes; throws ProgramEnd when the
    // program must end instead of showing the window.
    void Load();
    runtime_link::RuntimeLink& link() { return link_; }

signals:
    // The program must end with this exit code (after an error in an event).
    void ended(int exitCode);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void onCommand1Clicked();
    void Command1_Click();
    void Unload();
    ErrorBox errorBox();
    QWidget* dialogOwner();

    void showInformation(std::string_view text) override;
    [[noreturn]] void raiseProgramEnd(ExitCode exitCode) override;
    exchange::TextField& field(std::string_view name) override;

    Dialogs& dialogs_;
    automation::NumberFormat format_;
    runtime_link::RuntimeLink link_;
    std::map<std::string, LineEditField, std::less<>> fields_;
    bool shown_ = false;
};

}  // namespace app::qt
