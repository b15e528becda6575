#include "app/round_records.h"

#include <optional>
#include <utility>

#include "app/failure_report.h"
#include "app/failure_text.h"
#include "app/standard_error.h"
#include "automation/error.h"
#include "exchange/row_error.h"
#include "runtime_link/runtime_link.h"

namespace app {
namespace {

using exchange::kBindings;
using exchange::RowError;
using exchange::Step;
using platform::LogField;
using platform::LogKind;
using platform::LogLevel;
using platform::LogRecord;
namespace field = record_fields;

std::string shown(std::string_view text) { return shownInOneLine(text, kRecordTextLength, " [... cut]"); }

std::string errorText(std::optional<int> number) { return number ? std::to_string(*number) : std::string(); }

// How one row that the panel tried to write came out, from what the panel
// itself found out about its call.
struct RowOutcome {
    std::string_view result;
    std::optional<int> error;
    bool answerNotUnderstood = false;
};

RowOutcome outcomeOf(const RowError& error)
{
    using Finding = automation::Error::Finding;
    if (error.timedOut())
        return {kResultNotConfirmed, error.number()};
    if (error.finding() == Finding::AnswerNotUnderstood)
        return {kResultWritten, error.number(), true};
    // The runtime answered with an error of its own.
    if (error.finding() == Finding::None)
        return {kResultRefused, error.number()};
    // What the panel found otherwise (the runtime or its bus gone, the
    // database object never answered) kept the call from a runtime that
    // could carry it out.
    return {kResultNotWritten, error.number()};
}

std::string resultText(const RowOutcome& outcome)
{
    std::string text(outcome.result);
    if (outcome.answerNotUnderstood)
        text += ", its answer not understood";
    if (outcome.error)
        text += " (error " + std::to_string(*outcome.error) + ")";
    return text;
}

LogLevel levelOf(const RowOutcome& outcome)
{
    return outcome.result == kResultWritten && !outcome.answerNotUnderstood ? LogLevel::Information : LogLevel::Warning;
}

std::vector<LogField> withRuntime(std::vector<LogField> fields, const RuntimeSeen& runtime)
{
    fields.push_back({field::kRuntime, runtime.classId});
    fields.push_back({field::kBusName, runtime.location});
    return fields;
}

LogRecord rowRecord(const SetValuesRound& round, std::size_t row, const RowOutcome& outcome)
{
    const std::string path(kBindings[row].path);
    const std::string read = shown(round.shownAtLoad[row]);
    const std::string written = round.trace.values[row] ? std::to_string(*round.trace.values[row]) : std::string();
    return {LogKind::RowSent, levelOf(outcome),
            "Kesmira wrote " + path + " = " + written + " (read " + read + " at start): " + resultText(outcome),
            withRuntime({{field::kVariable, path},
                         {field::kRead, read},
                         {field::kTyped, shown(round.trace.typed[row])},
                         {field::kWritten, written},
                         {field::kResult, std::string(outcome.result)},
                         {field::kError, errorText(outcome.error)}},
                        round.runtime)};
}

std::string joined(const std::vector<std::string_view>& paths)
{
    std::string text;
    for (std::string_view path : paths)
        text += (text.empty() ? "" : ", ") + std::string(path);
    return text;
}

// The round as a whole: how many rows hold the new values, where it
// stopped and how, and which rows were left as they were.
LogRecord roundRecord(const SetValuesRound& round, const std::vector<RowOutcome>& outcomes)
{
    std::vector<std::string_view> written;
    std::vector<std::string_view> unwritten;
    for (std::size_t row = 0; row < kBindings.size(); ++row) {
        const bool sent = row < outcomes.size();
        if (sent && outcomes[row].result == kResultWritten)
            written.push_back(kBindings[row].path);
        else if (!sent || outcomes[row].result != kResultNotConfirmed)
            unwritten.push_back(kBindings[row].path);
    }
    const RowOutcome& last = outcomes.back();
    const bool stopped = outcomes.size() < kBindings.size() || last.error;
    std::string message = "Kesmira's Set Values wrote " + std::to_string(written.size()) + " of " +
                          std::to_string(kBindings.size()) + " values";
    std::string stoppedAt;
    if (stopped) {
        stoppedAt = kBindings[outcomes.size() - 1].path;
        message += ", stopping at " + stoppedAt + ": " + resultText(last);
    }
    if (!unwritten.empty())
        message += "; not written: " + joined(unwritten);
    const bool plain = !stopped && !last.answerNotUnderstood;
    return {LogKind::RoundEnded, plain ? LogLevel::Information : LogLevel::Warning, message,
            withRuntime({{field::kResult, std::string(last.result)},
                         {field::kVariable, stoppedAt},
                         {field::kError, errorText(last.error)},
                         {field::kWrittenRows, joined(written)},
                         {field::kUnwrittenRows, joined(unwritten)}},
                        round.runtime)};
}

// A round that stopped while converting a text: nothing was sent.
LogRecord notSentRecord(const SetValuesRound& round, const RowError& error)
{
    const std::string path(kBindings[error.row()].path);
    return {LogKind::RoundNotSent, LogLevel::Information,
            "Kesmira sent nothing: " + whereItStopped(error) + " " + error.description() + " (error " +
                std::to_string(error.number()) + ")",
            withRuntime({{field::kVariable, path},
                         {field::kTyped, shown(round.trace.typed[error.row()])},
                         {field::kError, std::to_string(error.number())},
                         {field::kReason, error.description()}},
                        round.runtime)};
}

// A round that ended otherwise than on a row (an internal error): which
// rows hold the new values is not known.
LogRecord unknownEndRecord(const SetValuesRound& round, std::exception_ptr end)
{
    const int number = reportOf(end).number;
    return {LogKind::RoundEnded, LogLevel::Warning,
            "Kesmira's Set Values stopped (error " + std::to_string(number) + "); which values it wrote is not known",
            withRuntime({{field::kResult, {}},
                         {field::kVariable, {}},
                         {field::kError, std::to_string(number)},
                         {field::kWrittenRows, {}},
                         {field::kUnwrittenRows, {}}},
                        round.runtime)};
}

LogRecord startUpRecord(LogLevel level, std::string message, std::string_view variable, std::optional<int> error,
                        std::string reason, const RuntimeSeen& runtime)
{
    return {LogKind::StartUpFailed, level, std::move(message),
            withRuntime({{field::kVariable, std::string(variable)},
                         {field::kError, errorText(error)},
                         {field::kReason, std::move(reason)}},
                        runtime)};
}

class NoLog : public platform::SystemLog {
public:
    std::optional<std::string> write(const std::vector<LogRecord>&) noexcept override { return std::nullopt; }
};

}  // namespace

std::vector<LogRecord> setValuesRecords(const SetValuesRound& round, std::exception_ptr end)
{
    std::vector<RowOutcome> outcomes;
    if (end) {
        try {
            std::rethrow_exception(end);
        } catch (const RowError& e) {
            if (e.step() != Step::Writing)
                return {notSentRecord(round, e)};
            outcomes.assign(e.rowsWritten(), RowOutcome{kResultWritten, std::nullopt});
            outcomes.resize(e.row());
            outcomes.push_back(outcomeOf(e));
        } catch (...) {
            return {unknownEndRecord(round, end)};
        }
    } else {
        outcomes.assign(kBindings.size(), RowOutcome{kResultWritten, std::nullopt});
    }
    std::vector<LogRecord> records;
    for (std::size_t row = 0; row < outcomes.size(); ++row)
        records.push_back(rowRecord(round, row, outcomes[row]));
    records.push_back(roundRecord(round, outcomes));
    return records;
}

std::vector<LogRecord> startUpRecords(const RuntimeSeen& runtime, std::exception_ptr end)
{
    if (!end)
        return {};
    try {
        std::rethrow_exception(end);
    } catch (const ProgramEnd& e) {
        if (e.exitCode != ExitCode::NoRuntime)
            return {};
        return {startUpRecord(LogLevel::Information, "Kesmira found no running Quendra at start-up", {}, std::nullopt,
                              std::string(runtime_link::kAbsenceMessage), runtime)};
    } catch (const RowError& e) {
        const std::string where = whereItStopped(e);
        return {startUpRecord(LogLevel::Warning, "Kesmira: " + where + " (error " + std::to_string(e.number()) + ")",
                              e.binding().path, e.number(), where, runtime)};
    } catch (const runtime_link::LookupError& e) {
        const std::string where = "Start-up stopped while looking for Quendra as " + std::string(e.classId()) + ".";
        return {startUpRecord(LogLevel::Warning, "Kesmira: " + where + " (error " + std::to_string(e.number()) + ")",
                              {}, e.number(), where, {std::string(e.classId()), {}})};
    } catch (...) {
        const int number = reportOf(end).number;
        return {startUpRecord(LogLevel::Warning, "Kesmira's start-up stopped (error " + std::to_string(number) + ")",
                              {}, number, {}, runtime)};
    }
}

platform::SystemLog& noSystemLog()
{
    static NoLog none;
    return none;
}

void RecordKeeper::keep(const std::function<std::vector<LogRecord>()>& records) noexcept
{
    try {
        const std::optional<std::string> loss = log_.write(records());
        if (loss && !std::exchange(lossNoted_, true))
            writeToStandardError("Kesmira: the records of its rounds are not being kept: " + *loss + "\n");
    } catch (...) {
        // A record is never worth a round.
    }
}

}  // namespace app
