/*
 * Makes a ProgID resolve to a CLSID while the object lives. A different CLSID already registered
 * is adopted; otherwise the derived one is written to the registry, and the destructor removes
 * what was written.
 */
#include "quendra_sim/com/prog_id_registration.h"

#include <ole2.h>
#include <windows.h>

#include <stdexcept>

#include "platform/win32/text.h"
#include "platform/win32/unique_any.h"
#include "quendra_sim/com/name_uuid.h"

namespace quendra_sim::com {
namespace {

using platform::win32::unique_hkey;

bool writeClsid(HKEY root, const std::wstring& progIdKey, const std::wstring& clsid)
{
    unique_hkey key;
    if (RegCreateKeyExW(root, (progIdKey + L"\\CLSID").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The size counts bytes and includes the terminator: 38 characters make 78 bytes.
    const auto bytes = static_cast<DWORD>((clsid.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()), bytes) ==
           ERROR_SUCCESS;
}

}  // namespace

ProgIdRegistration::ProgIdRegistration(std::string_view classId)
    : key_(L"Software\\Classes\\" + platform::win32::toUtf16(classId)), clsid_(classIdUuid(classId))
{
    CLSID registered{};
    // An entry that already holds the derived CLSID does not stop here; it is written again like a
    // new one.
    if (SUCCEEDED(CLSIDFromProgID(platform::win32::toUtf16(classId).c_str(), &registered)) &&
        !IsEqualCLSID(registered, clsid_)) {
        clsid_ = registered;
        return;
    }
    const std::wstring text = platform::win32::toUtf16(guidText(clsid_));
    wroteUser_ = writeClsid(HKEY_CURRENT_USER, key_, text);
    // Writing for the whole machine usually needs elevated rights, so one success out of the two
    // is enough.
    wroteMachine_ = writeClsid(HKEY_LOCAL_MACHINE, key_, text);
    if (!wroteUser_ && !wroteMachine_)
        throw std::runtime_error("cannot register the class id " + std::string(classId) + " in the registry");
}

ProgIdRegistration::~ProgIdRegistration()
{
    // Removes the whole ProgID key, not just its CLSID subkey, and only under the roots where the
    // write succeeded.
    if (wroteUser_)
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    if (wroteMachine_)
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str());
}

}  // namespace quendra_sim::com
