#pragma once

#include <ole2.h>
#include <windows.h>

#include <string>

#include "automation/error.h"

namespace automation::com {

// The Error of a failed HRESULT, numbered as the platform's own automation
// client numbers it: an unknown member is 438, a server that is gone 462,
// anything without a number of its own 440 with the HRESULT in hex.
Error errorOf(HRESULT result);

// The Error of a call into the runtime that was made and failed with
// `result`. Where the failure says the call broke off once it had gone out
// (the runtime died or let go of the object meanwhile, the remote procedure
// call failed), what the call did is unknown, and the error says so.
Error errorOfSentCall(HRESULT result);

// The Error of DISP_E_EXCEPTION: the server's own number and description.
Error errorOf(const EXCEPINFO& exception);

// "0x80004005".
std::string hresultText(HRESULT result);

}  // namespace automation::com
