#pragma once

#include <QWidget>
#include <string>
#include <string_view>

#include "app/panel.h"
#include "app/qt/dialogs.h"
#include "automation/number_format.h"
#include "platform/system_log.h"

namespace app::qt {

// The Qt window: its controls from the table, its keys, and its boxes. What
// the events do is the panel's.
class Form1 : public QWidget, private PanelWindow {
    Q_OBJECT

public:
    // The records of its rounds go to `log`.
    Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format,
          platform::SystemLog& log = noSystemLog());

    // Attaches to the runtime and fills the boxes; throws ProgramEnd when the
    // program must end instead of showing the window.
    void Load();

signals:
    // The program must end with this exit code (after an error in an event).
    void ended(int exitCode);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void Command1_Click();
    QWidget* dialogOwner();

    void showInformation(std::string_view text) override;
    void showError(const std::string& text) override;
    void busyBegins() override;
    void busyEnds() noexcept override;

    Dialogs& dialogs_;
    Panel panel_;
    bool shown_ = false;
};

}  // namespace app::qt
