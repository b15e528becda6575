#include "quendra_sim/command_line.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "automation/dbus/bus_mapping.h"
#include "platform/utf8.h"
#include "quendra_sim/com_only.h"
#include "quendra_sim/path_index.h"
#include "quendra_sim/shown_text.h"
#include "quendra_sim/usage_error.h"
#include "quendra_sim/value_syntax.h"

namespace quendra_sim {
namespace {

class ArgReader {
public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

    bool done() const { return next_ == args_.size(); }
    const std::string& take() { return args_[next_++]; }

    std::string valueOf(std::string_view option)
    {
        if (done())
            throw UsageError(std::string(option) + " needs a value");
        return take();
    }

private:
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

Variable parseAssignment(std::string_view text)
{
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("expected PATH=VALUE or an option, got " + shownText(text));
    if (equals == 0)
        throw UsageError("empty variable path in " + shownText(text));
    return {std::string(text.substr(0, equals)), parseValue(text.substr(equals + 1))};
}

// A --variables file is read whole before its lines are parsed. Its size,
// and the size of each line, are bounded, so that an endless or enormous
// input (a device, a file that grows) is an error, not all the memory
// there is. A million variables take some 30 MiB.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;    // 1 MiB
constexpr std::size_t kLargestFile = std::size_t{256} << 20;  // 256 MiB

// Counts the lines of what has been read so far, and stops at the first
// one longer than the bound, to name it.
class LineCounter {
public:
    // False once a line, ended or not, is longer than kLongestLine.
    bool add(std::string_view chunk)
    {
        for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
            if (length_ + end > kLongestLine)
                return false;
            ++number_;
            length_ = 0;
            chunk.remove_prefix(end + 1);
        }
        length_ += chunk.size();
        return length_ <= kLongestLine;
    }
    std::size_t number() const { return number_; }

private:
    std::size_t number_ = 1;
    std::size_t length_ = 0;
};

std::string readWholeFile(const std::string& fileName)
{
    // The name is UTF-8 on every system; on Windows a narrow name would be
    // taken in the ANSI code page.
    const std::filesystem::path name(std::u8string(fileName.begin(), fileName.end()));
    std::error_code ignored;
    std::ifstream file(name, std::ios::binary);
    if (!file || std::filesystem::is_directory(name, ignored))
        throw UsageError("cannot open the --variables file " + shownText(fileName));
    std::string text;
    LineCounter lines;
    char chunk[1 << 16];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        const std::string_view got(chunk, static_cast<std::size_t>(file.gcount()));
        const bool linesFit = lines.add(got);
        const std::string where = fileName + ":" + std::to_string(lines.number()) + ": ";
        if (!linesFit)
            throw UsageError(where + "a line longer than 1 MiB, the most a --variables line may hold");
        if (text.size() + got.size() > kLargestFile)
            throw UsageError(where + "the file goes on past 256 MiB, the most a --variables file may hold");
        text.append(got);
    }
    if (file.bad())
        throw UsageError("cannot read the --variables file " + shownText(fileName));
    return text;
}

// A line holding only blanks, or whose first character other than a blank
// is "#", says nothing.
bool saysNothing(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

// One PATH=VALUE a line, exactly as on the command line: nothing is trimmed
// but the line end, "\n" or "\r\n", and a byte order mark before the first
// line. A line that does not parse names the file and its line number.
void addVariablesFile(std::vector<Variable>& variables, const std::string& fileName)
{
    const std::string text = platform::withValidUtf8(readWholeFile(fileName));
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (saysNothing(line))
            continue;
        try {
            if (line.find('\0') != std::string_view::npos)
                throw UsageError("a NUL byte, which no bus text can hold, in " + shownText(line));
            variables.push_back(parseAssignment(line));
        } catch (const UsageError& error) {
            throw UsageError(fileName + ":" + std::to_string(number) + ": " + error.what());
        }
    }
}

// A path given twice keeps its later value, in the place of that later one:
// one pass from the end, in linear time.
void keepLastOfEachPath(std::vector<Variable>& variables)
{
    PathIndex index(variables.size());
    std::vector<std::size_t> kept;
    for (std::size_t i = variables.size(); i-- > 0;) {
        std::size_t& slot = index.slot(variables[i].path, variables);
        if (slot == PathIndex::kNone) {
            slot = i;
            kept.push_back(i);
        }
    }
    if (kept.size() == variables.size())
        return;
    std::vector<Variable> unique;
    unique.reserve(kept.size());
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        unique.push_back(std::move(variables[*it]));
    variables = std::move(unique);
}

// A class id must give a bus name the bus accepts: two or more non-empty
// elements, 255 characters at most.
void checkClassId(const std::string& classId)
{
    const std::string name = automation::dbus::busNameForClassId(classId);
    const bool emptyElement =
        name.empty() || name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos;
    if (emptyElement || name.find('.') == std::string::npos || name.size() > 255)
        throw UsageError("class id gives no valid bus name: " + shownText(classId));
}

void checkReadOnly(const Options& options)
{
    if (options.readOnly.empty())
        return;
    PathIndex index(options.variables.size());
    for (std::size_t i = 0; i < options.variables.size(); ++i)
        index.slot(options.variables[i].path, options.variables) = i;
    for (const auto& path : options.readOnly) {
        if (index.slot(path, options.variables) == PathIndex::kNone)
            throw UsageError("--read-only names no variable: " + shownText(path));
    }
}

// A whole number of 1 or more for an option.
int positiveNumber(std::string_view option, std::string_view what, std::string_view text)
{
    int number = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    if (result.ec != std::errc{} || result.ptr != end || number < 1)
        throw UsageError(std::string(option) + " needs " + std::string(what) + " of 1 or more, got " + shownText(text));
    return number;
}

// Options may also be written --name=value.
bool takeOption(Options& options, bool& variablesGiven, ArgReader& reader, std::string_view arg)
{
    const auto equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    auto value = [&] {
        return equals == std::string_view::npos ? reader.valueOf(name) : std::string(arg.substr(equals + 1));
    };
    if (name == "--class-id")
        options.classId = value();
    else if (name == "--read-only")
        options.readOnly.push_back(value());
    else if (name == "--set-answer")
        options.setAnswer = parseValue(value());
    else if (name == "--variables") {
        addVariablesFile(options.variables, value());
        variablesGiven = true;
    } else if (name == "--freeze-after-writes") {
        requireComStandIn(name);
        options.freezeAfterWrites = positiveNumber(name, "a count", value());
    } else if (name == "--renew-after-reads") {
        requireComStandIn(name);
        options.renewAfterReads = positiveNumber(name, "a count", value());
    } else if (name == "--hold-first-write")
        options.holdFirstWriteMs = positiveNumber(name, "a number of milliseconds", value());
    else if (arg == "--reject-calls") {
        requireComStandIn("--reject-calls");
        options.rejectCalls = true;
    } else if (arg == "--deferred-errors") {
        requireComStandIn(arg);
        options.deferredErrors = true;
    } else if (arg == "--help" || arg == "-h")
        options.help = true;
    else if (arg == "--version")
        options.version = true;
    else
        return false;
    return true;
}

}  // namespace

Options parseCommandLine(const std::vector<std::string>& args)
{
    Options options;
    ArgReader reader(args);
    bool optionsEnded = false;
    bool variablesGiven = false;  // an empty --variables file serves no variables
    while (!reader.done()) {
        const std::string& arg = reader.take();
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (optionsEnded || !arg.starts_with("-")) {
            options.variables.push_back(parseAssignment(arg));
            variablesGiven = true;
        } else if (!takeOption(options, variablesGiven, reader, arg))
            throw UsageError("unknown option " + shownText(arg));
    }
    keepLastOfEachPath(options.variables);
    if (!variablesGiven)
        options.variables = demoVariables();
    checkClassId(options.classId);
    checkReadOnly(options);
    return options;
}

std::vector<Variable> demoVariables()
{
    return {{"VAR00001", std::int16_t{12}},
            {"VAR00002", std::int16_t{-5}},
            {"ChildPrj\\VAR00001", 3.75},
            {"ChildPrj\\VAR00002", std::int16_t{7}}};
}

}  // namespace quendra_sim
