/*
 * Turns the program's arguments into either no answer, which lets the panel start, or a finished
 * answer with an exit code and text for one of the two output streams. argumentsAfterName drops
 * the program's name, answerCommandLine scans the rest until an argument settles the matter, and
 * printAnswer writes the result out. The help is joined from per-platform constants, with the word
 * for the variable count filled in on each call.
 */
#include "app/command_line.h"

#include <chrono>
#include <cstdio>
#include <string_view>

#include "app/failure_text.h"
#include "app/standard_error.h"
#include "automation/call_bound.h"
#include "exchange/variable_binding.h"
#include "platform/escaped_line.h"

namespace app {
namespace {

// Windows shows the text in a message box, which wraps its lines itself.
#ifdef _WIN32
constexpr const char* kUsage = "usage: kesmira.exe [/? | --help | --version]\n";
// What the program does, "%s" standing for the number of variables.
constexpr std::string_view kWhat =
    "Shows %s variables of the running Quendra runtime in one window and, on Set Values, writes the %s "
    "values back as 16-bit integers.\n";
constexpr const char* kOptions =
    "  /?, --help  show this text and end\n"
    "  --version   show the version and end\n"
    "It takes no other options.\n";
constexpr const char* kExitCodes =
    "Exit status: 0 the window was closed, 1 no Quendra was running, 2 a run-time error ended the program, "
    "64 a usage error.\n";
constexpr const char* kManual = "The manual: README.txt beside kesmira.exe.\n";
#else
constexpr const char* kUsage = "usage: kesmira [--help | --version]\n";
constexpr std::string_view kWhat =
    "Shows %s variables of the running Quendra runtime in one window and,\n"
    "on Set Values, writes the %s values back as 16-bit integers.\n";
constexpr const char* kOptions =
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "It takes no other options, nor the toolkit's own (-platform, -style ...).\n";
constexpr const char* kExitCodes =
    "Exit status: 0 the window was closed, 1 no Quendra was running,\n"
    "2 a run-time error ended the program, 64 a usage error,\n"
    "69 no display was found; SIGHUP, SIGINT and SIGTERM end it as a close\n"
    "once a round in progress has ended (to a shell 129, 130, 143).\n";
constexpr const char* kManual = "The manual: man kesmira\n";
#endif

// The help text names as many variables as the binding table has, in the
// word the build gives for the count, as the manual page and the other
// shipped texts do.
static_assert(exchange::kBindings.size() == KESMIRA_ROW_COUNT, "the build counted another number of rows");
// The manual page and the README give the bound in whole seconds.
static_assert(automation::kCallBound == std::chrono::seconds(KESMIRA_CALL_BOUND_SECONDS),
              "the build read another call bound, or one of no whole seconds");

// Copies the stretch before each "%s", then the word, and steps over the mark's two characters;
// what follows the last mark is appended at the end. The search runs over kWhat, not over the text
// being built, so a "%s" inside the word itself would not be expanded.
std::string whatText()
{
    const std::string_view words = KESMIRA_ROW_COUNT_WORD;
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = kWhat.find("%s"); at != std::string_view::npos; at = kWhat.find("%s", from)) {
        text.append(kWhat.substr(from, at - from)).append(words);
        from = at + 2;
    }
    return text.append(kWhat.substr(from));
}

bool asksForHelp(const std::string& arg)
{
#ifdef _WIN32
    if (arg == "/?")
        return true;
#endif
    return arg == "--help" || arg == "-h";
}

bool isSessionOption(const std::string& arg) { return arg == "-session" || arg == "--session"; }

CommandLineAnswer usageError(const std::string& what, const std::string& arg)
{
    // The text stays empty, so printAnswer puts nothing on standard output. The argument is
    // escaped because it may hold a line break, which would split the one-line error.
    return {kUsageExitCode,
            {},
            "kesmira: " + what + " '" + platform::escapedLine(arg, {.quotes = false, .reordering = true}).text +
                "'; it takes only --help and --version"};
}

}  // namespace

std::vector<std::string> argumentsAfterName(int argc, char** argv)
{
    // Covers argc 0 as well as 1: with 0, argv + 1 would lie past argv + argc, and the range below
    // would be invalid.
    if (argc < 2)
        return {};
    return {argv + 1, argv + argc};
}

std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& args)
{
    // Only a session option with its value lets the loop go round again, so the first argument
    // after such pairs decides: "--version --help" shows the version, and "--help extra" shows the
    // help with exit code 0.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (asksForHelp(arg))
            return CommandLineAnswer{0, usageText(), {}};
        if (arg == "--version")
            return CommandLineAnswer{0, versionText() + "\n", {}};
        // The value is skipped unread, so "-session --help" starts the panel. A session option in
        // last place has no value, fails this test and is refused below as an unknown option.
        if (isSessionOption(arg) && i + 1 < args.size()) {
            ++i;
            continue;
        }
        if (arg == "--") {
            // A closing "--" is accepted. Otherwise the message names the argument after it, even
            // if that is "--help".
            if (i + 1 == args.size())
                break;
            return usageError("unexpected argument", args[i + 1]);
        }
        // A lone "-" is refused as an argument rather than an option, and so is an empty string.
        if (arg.starts_with("-") && arg != "-")
            return usageError("unknown option", arg);
        return usageError("unexpected argument", arg);
    }
    return std::nullopt;
}

std::string usageText() { return std::string(kUsage) + whatText() + kOptions + kExitCodes + kManual; }

std::string versionText() { return "kesmira " KESMIRA_VERSION; }

int printAnswer(const CommandLineAnswer& answer)
{
    if (!answer.error.empty())
        writeToStandardError(answer.error + "\n");
    std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
    std::fflush(stdout);
    return answer.exitCode;
}

}  // namespace app
