/*
 * Turns a runtime value into a VARIANT that owns what it holds. toVariant visits the value, and
 * put, built once for each alternative, sets the type tag and the matching data, leaving lists to
 * putList. Strings and arrays are newly allocated and objects gain a reference, so clearing the
 * VARIANT gives all of it back.
 */
#include "quendra_sim/com/value_variant.h"

#include <new>
#include <type_traits>

#include "automation/com/unique_bstr.h"
#include "platform/win32/text.h"

namespace quendra_sim::com {
namespace {

using automation::com::unique_variant;

void putList(VARIANT& out, const TextList& list)
{
    // An empty list gives an array of no elements, not VT_EMPTY; three texts get indices 0 to 2.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(list.size()));
    if (!array)
        throw std::bad_alloc();
    // Owned by the VARIANT from here on, so a failure below frees it.
    V_VT(&out) = VT_ARRAY | VT_BSTR;
    V_ARRAY(&out) = array;
    for (LONG i = 0; i < static_cast<LONG>(list.size()); ++i) {
        automation::com::unique_bstr element(automation::com::allocateBstr(list[static_cast<std::size_t>(i)]));
        if (FAILED(SafeArrayPutElement(array, &i, element.get())))  // copies the string
            throw std::bad_alloc();
    }
}

template <typename T>
void put(VARIANT& out, const T& v, IDispatch* object)
{
    // The match is on the exact type, so the width survives: a std::int16_t of 12 goes out as
    // VT_I2, not VT_I4.
    if constexpr (std::is_same_v<T, bool>) {
        V_VT(&out) = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot be stored directly.
        V_BOOL(&out) = v ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        V_VT(&out) = VT_I2;
        V_I2(&out) = v;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        V_VT(&out) = VT_I4;
        V_I4(&out) = v;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        V_VT(&out) = VT_I8;
        V_I8(&out) = v;
    } else if constexpr (std::is_same_v<T, double>) {
        V_VT(&out) = VT_R8;
        V_R8(&out) = v;
    } else if constexpr (std::is_same_v<T, std::string>) {
        // The tag follows the allocation, so a throw does not leave out marked VT_BSTR without a
        // string.
        V_BSTR(&out) = automation::com::allocateBstr(v);
        V_VT(&out) = VT_BSTR;
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        V_VT(&out) = VT_UI1;
        V_UI1(&out) = v;
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        V_VT(&out) = VT_UI2;
        V_UI2(&out) = v;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        V_VT(&out) = VT_UI4;
        V_UI4(&out) = v;
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        V_VT(&out) = VT_UI8;
        V_UI8(&out) = v;
    } else if constexpr (std::is_same_v<T, NullValue>) {
        V_VT(&out) = VT_NULL;
    } else if constexpr (std::is_same_v<T, EmptyValue>) {
        V_VT(&out) = VT_EMPTY;
    } else if constexpr (std::is_same_v<T, ErrorValue>) {
        V_VT(&out) = VT_ERROR;
        V_ERROR(&out) = DISP_E_PARAMNOTFOUND;
    } else if constexpr (std::is_same_v<T, ObjectValue>) {
        // Clearing a VT_DISPATCH calls Release, so the VARIANT needs a reference of its own;
        // object must not be null here.
        object->AddRef();
        V_VT(&out) = VT_DISPATCH;
        V_DISPATCH(&out) = object;
    } else {
        // A new alternative in Value without a branch above stops the build here.
        static_assert(std::is_same_v<T, TextList>);
        putList(out, v);
    }
}

}  // namespace

unique_variant toVariant(const Value& value, IDispatch* object)
{
    unique_variant out;
    std::visit([&](const auto& v) { put(*out.get(), v, object); }, value);
    return out;
}

}  // namespace quendra_sim::com
