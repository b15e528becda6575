#pragma once

#include <windows.h>
#include <ole2.h>

#include "automation/com/com_error.h"

namespace automation::com {

// COM for the life of the program, in a single-threaded apartment: calls
// into the thread arrive as window messages, so the thread must pump them.
// Construct it first in main and let it go last.
class Apartment {
public:
    Apartment()
    {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(result))
            throw errorOf(result);
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment() { CoUninitialize(); }
};

}  // namespace automation::com
