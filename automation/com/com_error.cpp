#include "automation/com/com_error.h"

#include <cstdio>

#include "platform/win32/text.h"

namespace automation::com {

using platform::win32::toUtf8;

namespace {

// The numbers that also have a description of their own; 0 for the rest.
int numberOf(HRESULT result)
{
    switch (result) {
    case DISP_E_UNKNOWNNAME:
    case DISP_E_MEMBERNOTFOUND: return errors::kNotSupported;
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVER_DIED:
    case RPC_E_SERVER_DIED_DNE:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF): return errors::kServerUnavailable;
    case DISP_E_TYPEMISMATCH: return errors::kTypeMismatch;
    case DISP_E_OVERFLOW: return errors::kOverflow;
    default: return 0;
    }
}

// What a failed call's own HRESULT tells of the runtime. An object whose
// stub is gone answers RPC_S_UNKNOWN_IF under Wine where Windows says
// RPC_E_DISCONNECTED: both mean that the runtime has let go of it.
Error::Finding findingOf(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case RPC_E_SERVER_DIED:
    case RPC_E_SERVER_DIED_DNE: return Error::Finding::RuntimeGone;
    case RPC_E_DISCONNECTED:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF): return Error::Finding::Disconnected;
    default: return Error::Finding::None;
    }
}

Error describedError(int number)
{
    switch (number) {
    case errors::kNotSupported: return errors::notSupported();
    case errors::kServerUnavailable: return errors::serverUnavailable();
    case errors::kTypeMismatch: return errors::typeMismatch();
    default: return errors::overflow();
    }
}

// The system's wording of an HRESULT, when it has one.
std::string systemText(HRESULT result)
{
    wchar_t buffer[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(result),
                       0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.remove_suffix(1);
    return toUtf8(text);
}

std::string bstrText(BSTR text) { return toUtf8({text, SysStringLen(text)}); }

}  // namespace

std::string hresultText(HRESULT result)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(result));
    return buffer;
}

Error errorOf(HRESULT result)
{
    if (const int number = numberOf(result))
        return describedError(number).foundAs(findingOf(result));
    const std::string text = systemText(result);
    return errors::automationError(hresultText(result) + (text.empty() ? "" : " (" + text + ")"));
}

namespace {

// The failures of a call that can come after it reached the runtime. Those
// that say the call did not execute (the _DNE ones), and CO_E_OBJNOTCONNECTED,
// which the proxy gives without calling, are not among them.
bool mayHaveExecuted(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
    case HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF):
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVER_DIED: return true;
    default: return false;
    }
}

}  // namespace

Error errorOfSentCall(HRESULT result) { return errorOf(result).sentUnanswered(mayHaveExecuted(result)); }

namespace {

Error raisedError(const EXCEPINFO& exception)
{
    const std::string description = bstrText(exception.bstrDescription);
    if (exception.wCode != 0)
        return Error(exception.wCode,
                     description.empty() ? "Application-defined or object-defined error" : description);
    const int number = numberOf(exception.scode);
    if (description.empty())
        return errorOf(FAILED(exception.scode) ? exception.scode : DISP_E_EXCEPTION);
    if (number != 0)
        return Error(number, description);
    // The server's own fault: which source raised it tells the operator most.
    const std::string source = bstrText(exception.bstrSource);
    return errors::automationError(source.empty() ? description : source + ": " + description);
}

}  // namespace

// What the runtime raised is its own word, whatever its number says: a 462
// it raises while it runs is no proof that it is gone.
Error errorOf(const EXCEPINFO& exception) { return raisedError(exception).foundAs(Error::Finding::None); }

}  // namespace automation::com
