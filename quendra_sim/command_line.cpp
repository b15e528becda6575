#include "quendra_sim/command_line.h"

#include <algorithm>
#include <string_view>

#include "automation/dbus/bus_mapping.h"
#include "quendra_sim/display.h"
#include "quendra_sim/usage_error.h"
#include "quendra_sim/value_syntax.h"

namespace sim {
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

void addVariable(Options& options, std::string_view arg)
{
    const auto equals = arg.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("expected PATH=VALUE or an option, got " + shownText(arg));
    if (equals == 0)
        throw UsageError("empty variable path in " + shownText(arg));
    Variable variable{std::string(arg.substr(0, equals)), parseValue(arg.substr(equals + 1))};
    auto& list = options.variables;
    std::erase_if(list, [&](const Variable& v) { return v.path == variable.path; });
    list.push_back(std::move(variable));
}

// A class id must give a bus name the bus accepts: two or more non-empty
// elements, 255 characters at most.
void checkClassId(const std::string& classId)
{
    const std::string name = automation::dbus::busNameForClassId(classId);
    const bool emptyElement = name.empty() || name.front() == '.' || name.back() == '.' ||
                              name.find("..") != std::string::npos;
    if (emptyElement || name.find('.') == std::string::npos || name.size() > 255)
        throw UsageError("class id gives no valid bus name: " + shownText(classId));
}

void checkReadOnly(const Options& options)
{
    for (const auto& path : options.readOnly) {
        const auto named = [&](const Variable& v) { return v.path == path; };
        if (std::none_of(options.variables.begin(), options.variables.end(), named))
            throw UsageError("--read-only names no variable: " + shownText(path));
    }
}

// Options may also be written --name=value.
bool takeOption(Options& options, ArgReader& reader, std::string_view arg)
{
    const auto equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    auto value = [&] {
        return equals == std::string_view::npos ? reader.valueOf(name)
                                                : std::string(arg.substr(equals + 1));
    };
    if (name == "--class-id")
        options.classId = value();
    else if (name == "--read-only")
        options.readOnly.push_back(value());
    else if (name == "--set-answer")
        options.setAnswer = parseValue(value());
    else if (arg == "--help" || arg == "-h")
        options.help = true;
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
    while (!reader.done()) {
        const std::string& arg = reader.take();
        if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else if (optionsEnded || !arg.starts_with("-"))
            addVariable(options, arg);
        else if (!takeOption(options, reader, arg))
            throw UsageError("unknown option " + shownText(arg));
    }
    if (options.variables.empty())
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

std::string usageText()
{
    return R"(usage: quendra-sim [--class-id ID] [--read-only PATH]... [--set-answer VALUE]
                   [--] [PATH=VALUE ...]
Serves variables on the session bus as a running Quendra would, until SIGINT
or SIGTERM. PATH is NAME or PROJECT\NAME; PATH=VALUE splits at the first "=".
Without PATH=VALUE: VAR00001=12 VAR00002=-5 ChildPrj\VAR00001=3.75 ChildPrj\VAR00002=7
  --class-id ID       class id to register (default Quendra.Document.10.1)
  --read-only PATH    writes to PATH fail with Quendra.Error.ReadOnly
  --set-answer VALUE  what every SetVariableValue answers (default true)
VALUE: an integer is Int16, Int32 or Int64 by size; a number with "." or an
exponent is Double; true/false (any case) is Boolean; anything else is Text.
Prefixes force a kind: text: int16: int32: int64: double: bool:
and, served as other wire types: byte: uint16: uint32: uint64: array:
and, by quendra-sim.exe only (VT_NULL, VT_EMPTY): null: empty:
)";
}

}  // namespace sim
