#pragma once

#include <ole2.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace quendra_sim::com {

// Makes a class identifier findable with CLSIDFromProgID while it lives:
// <ProgID>\CLSID under HKCU\Software\Classes, and under HKLM\Software\Classes
// where the user may write there (Wine reads ProgIDs from HKLM only). The
// CLSID is the class identifier's name-based UUID. When the ProgID already
// names another CLSID, a real installation's, that one is served and the
// registry is left alone. Only what it wrote is removed again. Raises
// std::runtime_error when the ProgID can be written nowhere.
class ProgIdRegistration {
public:
    explicit ProgIdRegistration(std::string_view classId);
    ProgIdRegistration(const ProgIdRegistration&) = delete;
    ProgIdRegistration& operator=(const ProgIdRegistration&) = delete;
    ~ProgIdRegistration();

    const CLSID& clsid() const { return clsid_; }

private:
    std::wstring key_;  // Software\Classes\<ProgID>
    CLSID clsid_{};
    bool wroteUser_ = false;
    bool wroteMachine_ = false;
};

}  // namespace quendra_sim::com
