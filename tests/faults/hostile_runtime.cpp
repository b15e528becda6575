// A runtime that misbehaves on purpose, for the panel's fault tests. It
// serves the document and real-time database members like any runtime, but
// each member can be told to answer late, never, with the wrong shape, with
// an error of any name, or by leaving; and it can flood the caller with
// signals or method calls that the caller never asked for.
//
//   hostile_runtime [--class-id ID] [--on MEMBER=HOW]... [--first MEMBER=HOW]...
//                   [--flood signals|calls:MS[:MEMBER]] [--flood-to NAME] [PATH=INT16]...
//
// HOW is one of
//   answer            the normal answer
//   delay:MS          the normal answer, MS milliseconds late
//   silent            no answer at all
//   shape:SIG         an answer of these values: n (the value), s (its text),
//                     b (true), o (the database's path), v followed by one of
//                     these (a variant of it); "" is no value at all
//   error:NAME:TEXT   an error reply of that name and message
//   exit              ends the process at once, without answering
// --on applies to every call of MEMBER, --first only to its first call.
// --flood starts with the first call (of MEMBER, if given) and goes on for
// MS milliseconds, towards the caller; with --flood-to it starts at once,
// towards the connection NAME.
//
// Standard output, one line each, flushed: "holds PATH VALUE" for each
// variable, "ready CLASSID BUSNAME", then "call MEMBER" for
// every call, "set PATH VALUE" for every write and "flooded N" once a flood
// is over.
#include <dbus/dbus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/dbus/bus_error.h"
#include "automation/dbus/bus_mapping.h"
#include "automation/dbus/bus_owners.h"
#include "runtime_link/contract.h"
#include "tests/faults/hostile_values.h"

namespace {

using automation::dbus::unique_message;
using Clock = std::chrono::steady_clock;

struct How {
    std::string kind = "answer";
    std::string argument;  // MS, SIG or NAME:TEXT
};

std::map<std::string, std::int16_t> valuesAtStart()
{
    std::map<std::string, std::int16_t> values;
    for (std::size_t row = 0; row < exchange::kBindings.size(); ++row)
        values.emplace(exchange::kBindings[row].path, tests::faults::heldAtStart(row));
    return values;
}

struct Options {
    std::string classId = "Quendra.Document.10.1";
    std::map<std::string, How> every;
    std::map<std::string, How> first;
    std::string floodKind;
    int floodMs = 0;
    std::string floodMember;
    std::string floodTo;
    std::map<std::string, std::int16_t> values = valuesAtStart();
};

[[noreturn]] void usage(const std::string& what)
{
    std::fprintf(stderr, "hostile_runtime: %s\n", what.c_str());
    std::exit(2);
}

How parseHow(const std::string& text)
{
    const auto colon = text.find(':');
    return How{text.substr(0, colon), colon == std::string::npos ? "" : text.substr(colon + 1)};
}

Options parse(int argc, char* argv[])
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasNext = i + 1 < argc;
        if (arg == "--class-id" && hasNext) {
            options.classId = argv[++i];
        } else if ((arg == "--on" || arg == "--first") && hasNext) {
            const std::string rule = argv[++i];
            const auto equals = rule.find('=');
            if (equals == std::string::npos)
                usage("a rule is MEMBER=HOW");
            (arg == "--on" ? options.every : options.first)[rule.substr(0, equals)] = parseHow(rule.substr(equals + 1));
        } else if (arg == "--flood" && hasNext) {
            const How flood = parseHow(argv[++i]);
            const How rest = parseHow(flood.argument);
            options.floodKind = flood.kind;
            options.floodMs = std::atoi(rest.kind.c_str());
            options.floodMember = rest.argument;
        } else if (arg == "--flood-to" && hasNext) {
            options.floodTo = argv[++i];
        } else if (const auto equals = arg.find('='); equals != std::string::npos && arg[0] != '-') {
            options.values[arg.substr(0, equals)] = std::int16_t(std::atoi(arg.c_str() + equals + 1));
        } else {
            usage("unknown argument " + arg);
        }
    }
    return options;
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Appends the values a signature names, as the shape: rule describes them.
const char* appendShape(DBusMessageIter& iter, const char* sig, std::int16_t value)
{
    const char type = *sig++;
    switch (type) {
    case 'n': {
        dbus_int16_t n = value;
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_INT16, &n);
        return sig;
    }
    case 's': {
        const std::string text = std::to_string(value);
        const char* data = text.c_str();
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &data);
        return sig;
    }
    case 'b': {
        dbus_bool_t yes = TRUE;
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &yes);
        return sig;
    }
    case 'o': {
        const char* path = runtime_link::kRealTimeDbPath.data();
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_OBJECT_PATH, &path);
        return sig;
    }
    case 'v': {
        // The contents' signature is everything the next complete value spans.
        std::string inner;
        const char* end = sig;
        for (int needed = 1; needed > 0 && *end; ++end) {
            needed -= *end == 'v' ? 0 : 1;
            inner += *end;
        }
        DBusMessageIter sub;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, inner.c_str(), &sub);
        appendShape(sub, sig, value);
        dbus_message_iter_close_container(&iter, &sub);
        return end;
    }
    default: usage(std::string("no such shape type: ") + type);
    }
}

class Runtime {
public:
    explicit Runtime(Options options) : options_(std::move(options)) {}

    int run();

private:
    struct Held {
        unique_message reply;
        Clock::time_point due;
    };

    How howFor(const std::string& member);
    unique_message normalAnswer(DBusMessage* call, const std::string& member);
    void handle(DBusMessage* call);
    void startFlood(const std::string& target);
    void floodSome();
    void sendDue();

    Options options_;
    DBusConnection* bus_ = nullptr;
    std::map<std::string, int> seen_;
    std::vector<Held> held_;
    std::string floodTarget_;
    Clock::time_point floodEnd_;
    long flooded_ = 0;
    bool flooding_ = false;
};

How Runtime::howFor(const std::string& member)
{
    const int calls = seen_[member]++;
    if (calls == 0)
        if (auto rule = options_.first.find(member); rule != options_.first.end())
            return rule->second;
    if (auto rule = options_.every.find(member); rule != options_.every.end())
        return rule->second;
    return {};
}

unique_message Runtime::normalAnswer(DBusMessage* call, const std::string& member)
{
    unique_message reply(dbus_message_new_method_return(call));
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply.get(), &iter);
    const char* path = nullptr;
    dbus_int16_t value = 0;
    if (member == runtime_link::kGetRealTimeDB) {
        appendShape(iter, "o", 0);
    } else if (member == runtime_link::kGetVariableValue &&
               dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &path, DBUS_TYPE_INVALID)) {
        if (!options_.values.count(path))
            return unique_message(dbus_message_new_error(call, runtime_link::kUnknownVariableError.data(), path));
        appendShape(iter, "vn", options_.values[path]);
    } else if (member == runtime_link::kSetVariableValue &&
               dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &path, DBUS_TYPE_INT16, &value,
                                     DBUS_TYPE_INVALID)) {
        options_.values[path] = value;
        say(std::string("set ") + path + " " + std::to_string(value));
        appendShape(iter, "vb", 0);
    } else {
        return unique_message(dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, ("no member " + member).c_str()));
    }
    return reply;
}

void Runtime::handle(DBusMessage* call)
{
    if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return;
    const std::string member = dbus_message_get_member(call) ? dbus_message_get_member(call) : "";
    // A call that would let the bus start a runtime says so on its line.
    say("call " + member + (dbus_message_get_auto_start(call) ? " auto-start" : ""));
    const bool floodsNow = options_.floodMember.empty() || options_.floodMember == member;
    if (!options_.floodKind.empty() && floodsNow && floodTarget_.empty() && dbus_message_get_sender(call))
        startFlood(dbus_message_get_sender(call));
    const How how = howFor(member);
    if (how.kind == "exit")
        std::_Exit(0);
    if (how.kind == "silent")
        return;
    unique_message reply;
    if (how.kind == "shape") {
        reply.reset(dbus_message_new_method_return(call));
        DBusMessageIter iter;
        dbus_message_iter_init_append(reply.get(), &iter);
        std::int16_t value = 1;
        const char* path = nullptr;
        if (dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &path, DBUS_TYPE_INVALID) &&
            options_.values.count(path))
            value = options_.values[path];
        for (const char* sig = how.argument.c_str(); *sig;)
            sig = appendShape(iter, sig, value);
    } else if (how.kind == "error") {
        const auto colon = how.argument.find(':');
        const std::string name = how.argument.substr(0, colon);
        const std::string text = colon == std::string::npos ? "" : how.argument.substr(colon + 1);
        reply.reset(dbus_message_new_error(call, name.c_str(), text.empty() ? nullptr : text.c_str()));
    } else {
        reply = normalAnswer(call, member);
    }
    const int delayMs = how.kind == "delay" ? std::atoi(how.argument.c_str()) : 0;
    held_.push_back({std::move(reply), Clock::now() + std::chrono::milliseconds(delayMs)});
}

// One unasked message for the flood's target. They vary, so that a client
// that drops only some kinds still meets the rest: noise on a path of our
// own, messages dressed as the bus's own signals and as the standard
// interfaces that libraries answer by themselves, small and 4 KiB large.
unique_message noiseMessage(bool signal, long i, const std::string& target)
{
    static const std::string small(100, 'x');
    static const std::string large(4096, 'x');
    const char* text = (i % 2 ? large : small).c_str();
    unique_message message;
    if (signal) {
        switch (i % 3) {
        case 0: message.reset(dbus_message_new_signal("/Hostile", "Hostile.Flood", "Noise")); break;
        case 1:
            message.reset(dbus_message_new_signal("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged"));
            break;
        default: message.reset(dbus_message_new_signal("/", "org.freedesktop.DBus.Properties", "PropertiesChanged"));
        }
        dbus_message_set_destination(message.get(), target.c_str());
    } else {
        switch (i % 3) {
        case 0:
            message.reset(dbus_message_new_method_call(target.c_str(), "/Hostile", "Hostile.Flood", "Noise"));
            break;
        case 1:
            message.reset(
                dbus_message_new_method_call(target.c_str(), "/", "org.freedesktop.DBus.Introspectable", "Introspect"));
            return message;  // it takes no arguments
        default:
            message.reset(
                dbus_message_new_method_call(target.c_str(), "/", "org.freedesktop.DBus.Properties", "GetAll"));
        }
    }
    dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    return message;
}

void Runtime::startFlood(const std::string& target)
{
    floodTarget_ = target;
    floodEnd_ = Clock::now() + std::chrono::milliseconds(options_.floodMs);
    flooding_ = true;
}

// One batch of unasked messages to the caller; the batch is written out
// before the next, so that the flood goes at the pace the bus takes it.
void Runtime::floodSome()
{
    if (Clock::now() >= floodEnd_) {
        flooding_ = false;
        say("flooded " + std::to_string(flooded_));
        return;
    }
    for (int i = 0; i < 200; ++i, ++flooded_)
        dbus_connection_send(bus_, noiseMessage(options_.floodKind == "signals", flooded_, floodTarget_).get(),
                             nullptr);
    dbus_connection_flush(bus_);
}

void Runtime::sendDue()
{
    const auto now = Clock::now();
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        dbus_connection_send(bus_, it->reply.get(), nullptr);
        it = held_.erase(it);
    }
    dbus_connection_flush(bus_);
}

int Runtime::run()
{
    automation::dbus::BusError error;
    bus_ = dbus_bus_get_private(DBUS_BUS_SESSION, error.get());
    if (!bus_)
        usage("no session bus");
    dbus_connection_set_exit_on_disconnect(bus_, FALSE);
    const std::string name = automation::dbus::busNameForClassId(options_.classId);
    if (dbus_bus_request_name(bus_, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, error.get()) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        usage("cannot own " + name);
    for (const auto& [path, value] : options_.values)
        say("holds " + path + " " + std::to_string(value));
    say("ready " + options_.classId + " " + name);
    if (!options_.floodTo.empty())
        startFlood(options_.floodTo);
    while (dbus_connection_get_is_connected(bus_)) {
        dbus_connection_read_write(bus_, flooding_ ? 0 : 5);
        while (DBusMessage* raw = dbus_connection_pop_message(bus_)) {
            unique_message message(raw);
            handle(raw);
        }
        if (flooding_)
            floodSome();
        sendDue();
    }
    // Its bus has gone: what it still holds goes too, so that a sanitized
    // build ends without a leak to report.
    held_.clear();
    automation::dbus::closePrivate(bus_);
    bus_ = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    Runtime runtime(parse(argc, argv));
    return runtime.run();
}
