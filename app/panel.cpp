#include "app/panel.h"

#include <stdexcept>
#include <utility>

#include "app/standard_error.h"
#include "exchange/variable_exchange.h"

namespace app {
namespace {

// Up while a round runs, down however it ends.
class RoundInProgress {
public:
    explicit RoundInProgress(bool& flag) : flag_(flag) { flag_ = true; }
    ~RoundInProgress() { flag_ = false; }
    RoundInProgress(const RoundInProgress&) = delete;
    RoundInProgress& operator=(const RoundInProgress&) = delete;

private:
    bool& flag_;
};

// Runs a round's work, then hands the records of how it ended to the
// keeper, before a failure goes on to be reported.
template <typename Work, typename Records>
void recorded(RecordKeeper& keeper, Work&& work, Records&& recordsOf)
{
    try {
        work();
    } catch (...) {
        keeper.keep([&, end = std::current_exception()] { return recordsOf(end); });
        throw;
    }
    keeper.keep([&] { return recordsOf(nullptr); });
}

}  // namespace

// The window stays busy until the round's calls are over: a box the round
// shows ends it first, and so does the round's end, however it comes.
class Panel::Busy {
public:
    explicit Busy(Panel& panel) : panel_(panel)
    {
        panel_.busy_ = true;
        panel_.window_.busyBegins();
    }
    ~Busy() { panel_.endBusy(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Panel& panel_;
};

Panel::Panel(automation::ActiveObjectLookup& lookup, PanelWindow& window, automation::NumberFormat format,
             platform::SystemLog& log)
    : window_(window), format_(std::move(format)), link_(lookup, *this, format_), records_(log)
{
}

void Panel::addTextField(std::string_view name, std::unique_ptr<exchange::TextField> field)
{
    fields_.insert_or_assign(std::string(name), std::move(field));
}

void Panel::setNumberFormat(automation::NumberFormat format) { format_ = std::move(format); }

// A round's work and its report run with the guard up; a close asked for
// meanwhile is carried out after the report, and an end the round raised
// (an error's 2) wins over it.
template <typename Work>
void Panel::round(Work&& work)
{
    if (inRound_)
        return;
    {
        const RoundInProgress guard(inRound_);
        // Ended before the guard: what the window handles as the busy state
        // ends still finds a round in progress, and starts nothing.
        const Busy busy(*this);
        const automation::NumberFormat format = format_;
        link_.setNumberFormat(format);
        underFailurePolicy([&] { work(format); },
                           [this](const std::string& text) {
                               endBusy();
                               window_.showError(text);
                           });
    }
    if (std::exchange(closeAsked_, false) && Unload())
        throw ProgramEnd{ExitCode::Closed};
}

void Panel::Load()
{
    round([this](const automation::NumberFormat& format) {
        recorded(
            records_,
            [&] {
                link_.Attach();
                exchange::ReadAll(link_, *this, format);
            },
            [this](std::exception_ptr end) { return startUpRecords(runtimeSeen(), end); });
        for (std::size_t row = 0; row < exchange::kBindings.size(); ++row)
            shownAtLoad_[row] = field(exchange::kBindings[row].textBox).text();
    });
}

void Panel::Command1_Click()
{
    round([this](const automation::NumberFormat& format) {
        exchange::WriteTrace trace;
        recorded(
            records_, [&] { exchange::WriteAll(link_, *this, format, &trace); },
            [&](std::exception_ptr end) {
                return setValuesRecords({shownAtLoad_, trace, runtimeSeen()}, end);
            });
    });
}

RuntimeSeen Panel::runtimeSeen() const { return {std::string(link_.classId()), link_.location()}; }

bool Panel::Unload()
{
    if (inRound_) {
        closeAsked_ = true;
        return false;
    }
    link_.Release();
    return true;
}

void Panel::endBusy() noexcept
{
    if (std::exchange(busy_, false))
        window_.busyEnds();
}

// On standard error too, as a run-time error's report is: a script or a
// shell that started the panel learns why it ended without reading a box.
void Panel::showInformation(std::string_view text)
{
    endBusy();
    writeToStandardError(std::string(text) + "\n");
    window_.showInformation(text);
}

void Panel::raiseProgramEnd(ExitCode exitCode) { throw ProgramEnd{exitCode}; }

exchange::TextField& Panel::field(std::string_view name)
{
    const auto found = fields_.find(name);
    if (found == fields_.end())
        throw std::logic_error("no text box named " + std::string(name));
    return *found->second;
}

}  // namespace app
