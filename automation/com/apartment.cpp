#include "automation/com/apartment.h"

#include <windows.h>
#include <ole2.h>

#include "automation/com/com_error.h"

namespace automation::com {

Apartment::Apartment()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result))
        throw errorOf(result);
}

Apartment::~Apartment() { CoUninitialize(); }

}  // namespace automation::com
