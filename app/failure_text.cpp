#include "app/failure_text.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "app/form_layout.h"
#include "automation/error.h"
#include "exchange/row_error.h"
#include "platform/escaped_line.h"
#include "runtime_link/runtime_link.h"

namespace app {
namespace {

using exchange::RowError;
using exchange::Step;

enum class ReportMedium {
    Box,            // the runtime's part cut to about kBoxDescriptionLength characters
    StandardError,  // whole
};

// A runtime may send a description of any length; the box shows this many
// characters of it, so that its button stays on screen.
constexpr std::size_t kBoxDescriptionLength = 500;

// The description as shown: escaped, and for the box cut after `limit`
// characters, with a mark that says so.
std::string shownDescription(std::string_view description, std::optional<std::size_t> limit)
{
    return shownInOneLine(description, limit.value_or(std::string_view::npos),
                          " [... cut here; the whole text is on standard error]");
}

std::string joined(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::string_view name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Which variables hold the new values: those before the failing row, and
// the failing row itself when its call returned and only the answer could
// not be taken. The failing row was not taken otherwise, unless its call
// had left the panel when the answer failed to come: then it may have been.
std::string whatWasWritten(const RowError& error)
{
    const bool answered = error.finding() == automation::Error::Finding::AnswerNotUnderstood;
    const bool unknown = error.outcomeUnknown();
    const bool failingRowMayHold = answered || unknown;
    if (error.step() != Step::Writing || (error.rowsWritten() == 0 && !failingRowMayHold))
        return "Nothing was written.";
    std::vector<std::string_view> written;
    std::vector<std::string_view> unwritten;
    for (std::size_t row = 0; row < exchange::kBindings.size(); ++row) {
        if (row < error.rowsWritten())
            written.push_back(exchange::kBindings[row].path);
        else if (row != error.row() || !failingRowMayHold)
            unwritten.push_back(exchange::kBindings[row].path);
    }
    std::vector<std::string> lines;
    if (!written.empty())
        lines.push_back("Already written: " + joined(written) + ".");
    if (unknown)
        lines.push_back("Not confirmed: " + std::string(error.binding().path) +
                        " (Quendra did not answer, so it may or may not hold the new value).");
    if (answered)
        lines.push_back("Written; its answer was not understood: " + std::string(error.binding().path) +
                        " (Quendra took the new value but did not answer True or False).");
    if (!unwritten.empty())
        lines.push_back("Not written: " + joined(unwritten) + ".");
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

// Advice only where the panel itself found out what it says: a number that
// the runtime raised as its own error proves nothing.
std::string_view adviceFor(automation::Error::Finding finding)
{
    switch (finding) {
    case automation::Error::Finding::RuntimeGone:
        return "Quendra is no longer running. Start it, then start Kesmira again.";
    case automation::Error::Finding::BusGone:
        return "The session bus went away, so Kesmira can no longer reach Quendra, which may still be running. "
               "Start Kesmira again once the session bus is back.";
    case automation::Error::Finding::StartedAnew:
        return "Quendra was started anew: the Quendra that Kesmira attached to is gone, and a new one has taken its "
               "place. Start Kesmira again to attach to the new one.";
    case automation::Error::Finding::Disconnected:
        return "Quendra has let go of Kesmira's connection: it has stopped, or started anew. "
               "Check that it is running, then start Kesmira again.";
    case automation::Error::Finding::TimedOut:
    case automation::Error::Finding::TimedOutBeforeTheCall:
        return "Quendra did not answer in time. Check that it is running and responding, then start Kesmira again.";
    default: return {};
    }
}

namespace {

std::string whatToDoNext(const automation::Error& error) { return std::string(adviceFor(error.finding())); }

// Where start-up stopped, when a lookup failed otherwise than by finding
// nothing: whether a runtime runs is then unknown, and must not be denied.
std::string whereTheLookupFailed(const runtime_link::LookupError& error)
{
    return "Start-up stopped while looking for Quendra as " + std::string(error.classId()) +
           ": the lookup failed, so Kesmira cannot tell whether Quendra is running.\nNothing was written.";
}

// The paragraphs after the description, for the error being reported.
std::vector<std::string> detailsOf(std::exception_ptr error)
{
    std::vector<std::string> details;
    try {
        std::rethrow_exception(error);
    } catch (const RowError& e) {
        details.push_back(whereItStopped(e) + "\n" + whatWasWritten(e));
        if (std::string next = whatToDoNext(e); !next.empty())
            details.push_back(next);
    } catch (const runtime_link::LookupError& e) {
        details.push_back(whereTheLookupFailed(e));
        if (std::string next = whatToDoNext(e); !next.empty())
            details.push_back(next);
    } catch (const automation::Error& e) {
        if (std::string next = whatToDoNext(e); !next.empty())
            details.push_back(next);
    } catch (...) {
    }
    return details;
}

std::string reportText(const FailureReport& report, const std::vector<std::string>& details, ReportMedium medium)
{
    const std::optional<std::size_t> limit =
        medium == ReportMedium::Box ? std::optional<std::size_t>(kBoxDescriptionLength) : std::nullopt;
    std::string text =
        "Run-time error '" + std::to_string(report.number) + "':\n\n" + shownDescription(report.description, limit);
    for (const std::string& paragraph : details)
        text += "\n\n" + paragraph;
    return text;
}

}  // namespace

std::string shownInOneLine(std::string_view text, std::size_t characters, std::string_view cutMark)
{
    const platform::EscapedLine shown = platform::escapedLine(text, {.quotes = false, .reordering = true}, characters);
    if (shown.used < text.size())
        return shown.text + std::string(cutMark);
    return shown.text;
}

std::string whereItStopped(const RowError& error)
{
    const exchange::VariableBinding& row = error.binding();
    const std::string path(row.path);
    switch (error.step()) {
    case Step::Reading: return "Start-up stopped while reading " + path + ".";
    case Step::ConvertingValue: return "Start-up stopped while converting the value of " + path + ".";
    case Step::ConvertingText:
        return "Set Values stopped while converting the text of " + std::string(labelCaptionOf(row.textBox)) + ".";
    case Step::Writing: return "Set Values stopped while writing " + path + ".";
    }
    return {};
}

FailureTexts failureTexts(std::exception_ptr error)
{
    const FailureReport report = reportOf(error);
    const std::vector<std::string> details = detailsOf(error);
    return {reportText(report, details, ReportMedium::Box), reportText(report, details, ReportMedium::StandardError)};
}

}  // namespace app
