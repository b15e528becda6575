#include "automation/com/com_variant.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>
#include <new>

#include "automation/com/com_object.h"
#include "automation/com/com_ptr.h"
#include "automation/com/unique_bstr.h"
#include "automation/error.h"
#include "automation/overloaded.h"
#include "platform/user_number_format.h"
#include "platform/win32/text.h"

namespace automation::com {

using platform::win32::toUtf16;
using platform::win32::toUtf8;

namespace {

// Expects a type with its flag bits already masked off. Null tells vtName to write the number
// instead.
const char* baseName(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY: return "VT_EMPTY";
    case VT_NULL: return "VT_NULL";
    case VT_I2: return "VT_I2";
    case VT_I4: return "VT_I4";
    case VT_R4: return "VT_R4";
    case VT_R8: return "VT_R8";
    case VT_CY: return "VT_CY";
    case VT_DATE: return "VT_DATE";
    case VT_BSTR: return "VT_BSTR";
    case VT_DISPATCH: return "VT_DISPATCH";
    case VT_ERROR: return "VT_ERROR";
    case VT_BOOL: return "VT_BOOL";
    case VT_VARIANT: return "VT_VARIANT";
    case VT_UNKNOWN: return "VT_UNKNOWN";
    case VT_DECIMAL: return "VT_DECIMAL";
    case VT_I1: return "VT_I1";
    case VT_UI1: return "VT_UI1";
    case VT_UI2: return "VT_UI2";
    case VT_UI4: return "VT_UI4";
    case VT_I8: return "VT_I8";
    case VT_UI8: return "VT_UI8";
    case VT_INT: return "VT_INT";
    case VT_UINT: return "VT_UINT";
    case VT_RECORD: return "VT_RECORD";
    default: return nullptr;
    }
}

// An answer has come back, so the call was carried out; only the answer
// cannot be taken.
[[noreturn]] void unsupported(VARTYPE type, std::string_view member)
{
    // The tag goes into the message with its flags, so an array of strings reads VT_ARRAY|VT_BSTR.
    throw errors::typeMismatch("the runtime answered '" + std::string(member) + "' with a value of VARIANT type " +
                               vtName(type) + ", which has no automation value")
        .foundAs(Error::Finding::AnswerNotUnderstood);
}

ObjectRef objectOf(IDispatch* dispatch)
{
    if (!dispatch)
        return nullptr;  // Nothing
    // The answer's VARIANT releases its own reference when it is cleared, so the ComObject needs a
    // second one to outlive it.
    return std::make_shared<ComObject>(com_ptr<IDispatch>::copy(dispatch));
}

Variant objectOf(IUnknown* unknown, std::string_view member)
{
    if (!unknown)
        return ObjectRef{};
    // For an object in another process this query may itself be a call into the runtime. It runs
    // inside the Invocation on the call thread, so the call timeout covers it too.
    com_ptr<IDispatch> dispatch = com_ptr<IUnknown>::copy(unknown).try_query<IDispatch>();
    if (!dispatch)
        unsupported(VT_UNKNOWN, member);
    return ObjectRef(std::make_shared<ComObject>(std::move(dispatch)));
}

// The platform's own text of a value, in a locale.
std::string platformText(const VARIANT& value, LCID locale, std::string_view member)
{
    unique_variant text;
    // The source is only read; the header just does not say so.
    if (FAILED(VariantChangeTypeEx(text.put(), const_cast<VARIANT*>(&value), locale, 0, VT_BSTR)))
        unsupported(V_VT(&value), member);
    return toUtf8({V_BSTR(text.get()), SysStringLen(V_BSTR(text.get()))});
}

// A Currency or Decimal as the platform writes it in the user's format: no
// grouping, and the decimal separator the panel reads from the settings.
// The process's own locale data may still hold the one it started with.
std::string decimalText(const VARIANT& value, std::string_view member)
{
    std::string text = platformText(value, LOCALE_INVARIANT, member);
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, automation::decimalSeparatorOf(platform::userNumberFormat()));
    return text;
}

// Beyond LongLong the value becomes the text of its digits, as the platform
// writes it: a Double would round it to 15 digits, and the text still
// converts exactly (to an Integer it overflows, as the value does).
Variant fromUnsigned64(ULONGLONG value)
{
    // 9223372036854775807 is the last value kept as a number; 9223372036854775808 is the first to
    // become text.
    if (value <= static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value);
    // The largest value, 18446744073709551615, has 20 digits, so the conversion cannot run out of
    // room. to_chars writes no terminator, hence the string is built from the start and end
    // pointers.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, std::end(buffer), value).ptr);
}

Variant fromDirect(const VARIANT& value, std::string_view member)
{
    // The whole tag is compared, flags included, so an array matches no case and is refused even
    // when its element type is listed.
    switch (V_VT(&value)) {
    case VT_EMPTY: return Empty{};
    case VT_NULL: return Null{};
    case VT_BOOL: return V_BOOL(&value) != VARIANT_FALSE;
    // Types without an automation counterpart widen to a signed one that holds their full range:
    // an unsigned 16-bit 65535 would turn negative in 16 bits, so VT_UI2 goes to 32 and VT_UI4 to
    // 64.
    case VT_I1: return static_cast<std::int16_t>(V_I1(&value));
    case VT_UI1: return static_cast<std::int16_t>(V_UI1(&value));
    case VT_I2: return static_cast<std::int16_t>(V_I2(&value));
    case VT_UI2: return static_cast<std::int32_t>(V_UI2(&value));
    case VT_I4: return static_cast<std::int32_t>(V_I4(&value));
    case VT_INT: return static_cast<std::int32_t>(V_INT(&value));
    case VT_UI4: return static_cast<std::int64_t>(V_UI4(&value));
    case VT_UINT: return static_cast<std::int64_t>(V_UINT(&value));
    case VT_I8: return static_cast<std::int64_t>(V_I8(&value));
    case VT_UI8: return fromUnsigned64(V_UI8(&value));
    case VT_R4: return V_R4(&value);
    case VT_R8: return V_R8(&value);
    // The length comes from the BSTR itself, so embedded null characters are kept, and a null
    // BSTR, whose length is 0, reads as empty text.
    case VT_BSTR: return toUtf8({V_BSTR(&value), SysStringLen(V_BSTR(&value))});
    case VT_DISPATCH: return objectOf(V_DISPATCH(&value));
    case VT_UNKNOWN: return objectOf(V_UNKNOWN(&value), member);
    case VT_DATE: return platformText(value, LOCALE_USER_DEFAULT, member);
    case VT_CY:
    case VT_DECIMAL: return decimalText(value, member);
    default: unsupported(V_VT(&value), member);
    }
}

// A reference of its own to the object's IDispatch; null for Nothing.
IDispatch* newReference(const ObjectRef& object)
{
    if (!object)
        return nullptr;
    // Only a ComObject has an IDispatch to hand over; the UnansweredDocument of the lookup, for
    // one, is refused here.
    const auto* ours = dynamic_cast<const ComObject*>(object.get());
    if (!ours)
        throw errors::typeMismatch("an object of another kind cannot be passed to the runtime");
    // The temporary com_ptr adds the reference and detach keeps it from being released again, so
    // the count stays one higher for the VARIANT that receives the pointer.
    return com_ptr<IDispatch>::copy(ours->dispatch()).detach();
}

}  // namespace

std::string vtName(VARTYPE type)
{
    // The mask removes the array, vector and by-reference bits, which are named separately below:
    // 0x6008 leaves 0x0008 and ends as VT_ARRAY|VT_BSTR|VT_BYREF.
    const auto base = static_cast<VARTYPE>(type & VT_TYPEMASK);
    std::string name;
    if (const char* known = baseName(base)) {
        name = known;
    } else {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "VT_0x%04X", static_cast<unsigned>(base));
        name = buffer;
    }
    if (type & VT_ARRAY)
        name = "VT_ARRAY|" + name;
    if (type & VT_VECTOR)
        name = "VT_VECTOR|" + name;
    if (type & VT_BYREF)
        name += "|VT_BYREF";
    return name;
}

Variant fromVariant(const VARIANT& value, std::string_view member)
{
    if (!(V_VT(&value) & VT_BYREF))
        return fromDirect(value, member);
    // Holds a copy of what the reference points to, with its own string or object reference, and
    // frees it on return. That is sound because the Variant returned shares nothing with it.
    unique_variant target;
    if (FAILED(VariantCopyInd(target.put(), const_cast<VARIANT*>(&value))))
        unsupported(V_VT(&value), member);
    // The copy has lost the by-reference flag, so VT_I2|VT_BYREF comes back in as plain VT_I2 and
    // goes to fromDirect.
    return fromVariant(*target.get(), member);
}

unique_variant toVariant(const Variant& value)
{
    unique_variant out;
    VARIANT* v = out.get();
    std::visit(Overloaded{
                   [&](Empty) { V_VT(v) = VT_EMPTY; },
                   [&](Null) { V_VT(v) = VT_NULL; },
                   [&](bool b) {
                       V_VT(v) = VT_BOOL;
                       // VARIANT_TRUE is -1, all bits set, not the 1 that a plain conversion of
                       // the bool would store.
                       V_BOOL(v) = b ? VARIANT_TRUE : VARIANT_FALSE;
                   },
                   [&](std::int16_t n) {
                       V_VT(v) = VT_I2;
                       V_I2(v) = n;
                   },
                   [&](std::int32_t n) {
                       V_VT(v) = VT_I4;
                       V_I4(v) = n;
                   },
                   [&](std::int64_t n) {
                       V_VT(v) = VT_I8;
                       V_I8(v) = n;
                   },
                   [&](float f) {
                       V_VT(v) = VT_R4;
                       V_R4(v) = f;
                   },
                   [&](double d) {
                       V_VT(v) = VT_R8;
                       V_R8(v) = d;
                   },
                   [&](const std::string& s) {
                       // The allocation may throw, so the tag is set only after it; otherwise the
                       // VARIANT would claim a string it never received. The object case below
                       // keeps the same order, as newReference may throw too.
                       V_BSTR(v) = allocateBstr(s);
                       V_VT(v) = VT_BSTR;
                   },
                   [&](const ObjectRef& object) {
                       V_DISPATCH(v) = newReference(object);
                       V_VT(v) = VT_DISPATCH;
                   },
               },
               value);
    return out;
}

// The pointers lead into the elements of the Invocation's `held`, which is filled before the call
// and not resized during it, so they stay valid until Invoke returns.
VARIANT referenceTo(VARIANT& held)
{
    VARIANT reference;
    VariantInit(&reference);
    switch (V_VT(&held)) {
    case VT_BOOL: V_BOOLREF(&reference) = &V_BOOL(&held); break;
    case VT_I2: V_I2REF(&reference) = &V_I2(&held); break;
    case VT_I4: V_I4REF(&reference) = &V_I4(&held); break;
    case VT_I8: V_I8REF(&reference) = &V_I8(&held); break;
    case VT_R4: V_R4REF(&reference) = &V_R4(&held); break;
    case VT_R8: V_R8REF(&reference) = &V_R8(&held); break;
    case VT_BSTR: V_BSTRREF(&reference) = &V_BSTR(&held); break;
    case VT_DISPATCH: V_DISPATCHREF(&reference) = &V_DISPATCH(&held); break;
    default:
        // Empty and Null have no payload to point at, so the reference is to the whole VARIANT,
        // tag included.
        V_VT(&reference) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&reference) = &held;
        return reference;
    }
    // Adds the flag to the held type: VT_I2 (0x0002) becomes 0x4002. The tag has to match the
    // pointer stored above, since the callee reads and writes through it by that type.
    V_VT(&reference) = static_cast<VARTYPE>(VT_BYREF | V_VT(&held));
    return reference;
}

}  // namespace automation::com
