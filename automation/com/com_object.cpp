#include "automation/com/com_object.h"

#include <string>

#include "automation/com/com_error.h"
#include "automation/com/com_variant.h"
#include "automation/com/excep_info.h"
#include "platform/win32/text.h"

namespace automation::com {

using platform::win32::toUtf16;


DISPID ComObject::dispatchIdOf(std::string_view member) const
{
    std::wstring name = toUtf16(member);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT result = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result))
        throw errorOf(result);
    return id;
}

Variant ComObject::call(std::string_view member, const std::vector<Argument>& arguments)
{
    const DISPID id = dispatchIdOf(member);
    // `held` owns the values for the length of the call; `passed` is what
    // DISPPARAMS sees, last argument first, and may point into `held`.
    const std::size_t count = arguments.size();
    std::vector<unique_variant> held(count);
    std::vector<VARIANT> passed(count);
    for (std::size_t i = 0; i < count; ++i) {
        held[i] = toVariant(arguments[i].value);
        passed[count - 1 - i] = arguments[i].byReference ? referenceTo(*held[i].get()) : *held[i].get();
    }
    DISPPARAMS parameters{passed.data(), nullptr, static_cast<UINT>(count), 0};
    unique_variant result;
    unique_excepinfo exception;
    UINT badArgument = 0;
    const HRESULT outcome =
        dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                          &parameters, result.put(), exception.put(), &badArgument);
    if (outcome == DISP_E_EXCEPTION)
        throw errorOf(exception.filled());
    if (FAILED(outcome))
        throw errorOf(outcome);
    return fromVariant(*result.get(), member);
}

}  // namespace automation::com
