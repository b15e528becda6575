#pragma once

// What the tests of both platforms put around the runtime link in place of
// the program: a host that records what it was asked, text boxes in memory,
// and the error an action raised. Plain C++, so that the Windows tests, which
// have no Qt, use the same ones.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/number_format.h"
#include "exchange/text_field.h"
#include "exchange/variable_binding.h"
#include "platform/system_log.h"
#include "runtime_link/host.h"
#include "runtime_link/runtime_link.h"

namespace tests::support {

// The end of the program, as a test sees it.
struct Ended {
    int exitCode;
};

// Records the messages it shows, and ends by throwing Ended.
class RecordingHost : public runtime_link::Host {
public:
    void showInformation(std::string_view text) override { messages.emplace_back(text); }
    [[noreturn]] void raiseProgramEnd(runtime_link::ExitCode exitCode) override { throw Ended{exitStatus(exitCode)}; }
    std::vector<std::string> messages;
};

// The program around the runtime link, as the link and exchange tests put
// it: a lookup of the platform's kind, a host that records, and the link.
template <typename Lookup>
struct Panel {
    explicit Panel(automation::NumberFormat numberFormat = {}) : format(std::move(numberFormat)) {}
    automation::NumberFormat format;
    Lookup lookup;
    RecordingHost host;
    runtime_link::RuntimeLink link{lookup, host, format};
};

// The text boxes of the binding table's rows, in memory.
class MemoryFields : public exchange::TextFields {
public:
    explicit MemoryFields(const std::vector<std::string>& texts = untouched())
    {
        for (std::size_t row = 0; row < texts.size(); ++row)
            boxes_[std::string(exchange::kBindings.at(row).textBox)].value = texts[row];
    }
    static std::vector<std::string> untouched()
    {
        return std::vector<std::string>(exchange::kBindings.size(), "untouched");
    }
    exchange::TextField& field(std::string_view name) override { return boxes_.at(std::string(name)); }
    // The boxes' texts, in the rows' order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const exchange::VariableBinding& row : exchange::kBindings)
            if (const auto box = boxes_.find(std::string(row.textBox)); box != boxes_.end())
                all.push_back(box->second.value);
        return all;
    }

private:
    struct Box : exchange::TextField {
        std::string text() const override { return value; }
        void setText(std::string_view text) override { value = text; }
        std::string value;
    };
    std::map<std::string, Box> boxes_;
};

// One text box over a string that the test holds.
class StringField : public exchange::TextField {
public:
    explicit StringField(std::string& text) : text_(text) {}
    std::string text() const override { return text_; }
    void setText(std::string_view text) override { text_ = std::string(text); }

private:
    std::string& text_;
};

// A system log that keeps every record it is given, and answers `loss`.
class RecordingLog : public platform::SystemLog {
public:
    std::optional<std::string> write(const std::vector<platform::LogRecord>& given) noexcept override
    {
        records.insert(records.end(), given.begin(), given.end());
        return loss;
    }
    std::vector<platform::LogRecord> records;
    std::optional<std::string> loss;
};

// The automation error an action raised; number 0 when it raised none.
struct Raised {
    int number = 0;
    std::string description;
    automation::Error::Finding finding = automation::Error::Finding::None;
    bool outcomeUnknown = false;
};

inline Raised raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const automation::Error& e) {
        return {e.number(), e.description(), e.finding(), e.outcomeUnknown()};
    }
    return {};
}

}  // namespace tests::support
