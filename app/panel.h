#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/failure_report.h"
#include "app/round_records.h"
#include "automation/number_format.h"
#include "automation/object.h"
#include "exchange/text_field.h"
#include "exchange/variable_binding.h"
#include "platform/system_log.h"
#include "runtime_link/runtime_link.h"

namespace app {

// What the panel needs of the window that shows it: its two modal boxes,
// under the application's title, over the window once it is on screen, and
// its busy state during a round.
class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    virtual void showInformation(std::string_view text) = 0;
    virtual void showError(const std::string& text) = 0;
    // A round has begun: the window shows that it is busy (the wait cursor).
    virtual void busyBegins() = 0;
    // The round's calls are over, and no box is up yet: the window drops the
    // clicks and keys that reached it while it could not answer, and shows
    // that it is ready again. Nothing may escape from here: it runs while a
    // round ends, however it ends.
    virtual void busyEnds() noexcept = 0;
};

// The panel's behaviour, the same behind either window: the link to the
// runtime, the number format, the text boxes by name, and the form's events
// under the one failure policy. The window keeps only its toolkit's work.
//
// An event that ends the program throws ProgramEnd; the window ends with its
// exit code. Load and Set Values are rounds, and one round runs at a time:
// an event that arrives while one is in progress (a message answered inside
// a call's wait, or inside the report's box) starts nothing, and a close
// asked for then waits until the round has ended and its report has been
// dismissed. The window is busy from a round's start until its calls are
// over; what the operator clicked or typed meanwhile is dropped then, so that
// it neither runs a second round nor answers the report's box unread.
//
// Each Set Values round, and a start-up that fails, leaves its records in
// `log` when it ends, before its report is shown.
class Panel : private runtime_link::Host, private exchange::TextFields {
public:
    Panel(automation::ActiveObjectLookup& lookup, PanelWindow& window, automation::NumberFormat format,
          platform::SystemLog& log = noSystemLog());

    // The window's box of a control name ("Text1"), which the panel fills and reads.
    void addTextField(std::string_view name, std::unique_ptr<exchange::TextField> field);
    // The format the next round uses; a round in progress keeps its own.
    void setNumberFormat(automation::NumberFormat format);

    // Attaches to the runtime and fills the boxes.
    void Load();
    // "Set Values": writes the boxes back to the runtime.
    void Command1_Click();
    // The window asks to close (the operator closed it, or the system asks
    // the program to end: a termination signal, the end of the session):
    // true when it may close now, with the link released. During a round,
    // false: the round throws ProgramEnd (Closed) when it has ended, unless
    // it ends the program otherwise.
    [[nodiscard]] bool Unload();

    // Whether the window may end now: not during a round.
    bool mayEnd() const { return !inRound_; }
    runtime_link::RuntimeLink& link() { return link_; }

private:
    class Busy;

    template <typename Work>
    void round(Work&& work);
    void endBusy() noexcept;
    RuntimeSeen runtimeSeen() const;

    void showInformation(std::string_view text) override;
    [[noreturn]] void raiseProgramEnd(ExitCode exitCode) override;
    exchange::TextField& field(std::string_view name) override;

    PanelWindow& window_;
    automation::NumberFormat format_;
    runtime_link::RuntimeLink link_;
    std::map<std::string, std::unique_ptr<exchange::TextField>, std::less<>> fields_;
    // Each box's text as Load left it, for the records of the rounds after it.
    std::array<std::string, exchange::kBindings.size()> shownAtLoad_;
    RecordKeeper records_;
    bool inRound_ = false;
    bool busy_ = false;
    bool closeAsked_ = false;
};

}  // namespace app
