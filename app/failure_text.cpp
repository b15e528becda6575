#include "app/failure_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/form_layout.h"
#include "automation/error.h"
#include "exchange/row_error.h"
#include "runtime_link/runtime_link.h"

namespace app {
namespace {

using exchange::RowError;
using exchange::Step;

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// One UTF-8 sequence at the start of text, or none if it is not well formed.
std::optional<Decoded> decodeUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return Decoded{lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length)
        return std::nullopt;
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Decoded{codePoint, length};
}

// Characters that break a line or change the order or direction in which
// the text around them is shown.
bool reordersOrBreaks(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string hexEscape(const char* format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// How one character, or one stray byte, is shown; its length in the text.
std::pair<std::string, std::size_t> shownCharacter(std::string_view text)
{
    const std::optional<Decoded> decoded = decodeUtf8(text);
    if (!decoded)
        return {hexEscape("\\x%02X", static_cast<unsigned char>(text[0])), 1};
    const char32_t c = decoded->codePoint;
    if (c == '\n')
        return {"\\n", 1};
    if (c == '\r')
        return {"\\r", 1};
    if (c == '\t')
        return {"\\t", 1};
    if (c < 0x20 || c == 0x7F)
        return {hexEscape("\\x%02X", static_cast<unsigned>(c)), 1};
    if (reordersOrBreaks(c))
        return {hexEscape("\\u%04X", static_cast<unsigned>(c)), decoded->length};
    return {std::string(text.substr(0, decoded->length)), decoded->length};
}

// The description as shown: escaped, and for the box cut after `limit`
// characters, with a mark that says so.
std::string shownDescription(std::string_view description, std::optional<std::size_t> limit)
{
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < description.size();) {
        if (limit && characters == *limit)
            return shown + " [... cut here; the whole text is on standard error]";
        auto [piece, length] = shownCharacter(description.substr(at));
        shown += piece;
        at += length;
        ++characters;
    }
    return shown;
}

std::string joined(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::string_view name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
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

// Which variables hold the new values: those before the failing row, and
// the failing row itself when its call returned and only the answer could
// not be taken. The failing row was not taken otherwise, unless the panel
// gave up waiting for the runtime's answer: then it may have been.
std::string whatWasWritten(const RowError& error)
{
    const bool answered = error.finding() == automation::Error::Finding::AnswerNotUnderstood;
    if (error.step() != Step::Writing || (error.rowsWritten() == 0 && !error.timedOut() && !answered))
        return "Nothing was written.";
    std::vector<std::string_view> written;
    std::vector<std::string_view> unwritten;
    for (std::size_t row = 0; row < exchange::kBindings.size(); ++row) {
        if (row < error.rowsWritten())
            written.push_back(exchange::kBindings[row].path);
        else if (row != error.row() || (!error.timedOut() && !answered))
            unwritten.push_back(exchange::kBindings[row].path);
    }
    std::vector<std::string> lines;
    if (!written.empty())
        lines.push_back("Already written: " + joined(written) + ".");
    if (error.timedOut())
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

// Advice only where the panel itself found out what it says: a number that
// the runtime raised as its own error proves nothing.
std::string whatToDoNext(const automation::Error& error)
{
    switch (error.finding()) {
    case automation::Error::Finding::RuntimeGone:
        return "Quendra is no longer running. Start it, then start Kesmira again.";
    case automation::Error::Finding::Disconnected:
        return "Quendra has let go of Kesmira's connection: it has stopped, or started anew. "
               "Check that it is running, then start Kesmira again.";
    case automation::Error::Finding::TimedOut:
        return "Quendra did not answer in time. Check that it is running and responding, then start Kesmira again.";
    default: return {};
    }
}

// Where start-up stopped, when a lookup failed otherwise than by finding
// nothing: whether a runtime runs is then unknown, and must not be denied.
std::string whereTheLookupFailed(const runtime_link::LookupError& error)
{
    return "Start-up stopped while looking for Quendra as " + std::string(error.classId()) +
           ": the lookup failed, so Kesmira cannot tell whether Quendra is running.\nNothing was written.";
}

}  // namespace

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

FailureTexts failureTexts(std::exception_ptr error)
{
    const FailureReport report = reportOf(error);
    const std::vector<std::string> details = detailsOf(error);
    return {reportText(report, details, ReportMedium::Box), reportText(report, details, ReportMedium::StandardError)};
}

std::string escapedForDisplay(std::string_view text) { return shownDescription(text, std::nullopt); }

}  // namespace app
