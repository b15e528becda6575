/*
 * Implements IDispatch over a member table that a subclass supplies. A client turns a name into an
 * id with GetIDsOfNames and passes that id to Invoke, which checks the request before invokeMember
 * wraps the arguments and calls the subclass. Refusals concerning a member go through rejected(),
 * so that the runtime can report them. The object lives by its reference count.
 */
#include "quendra_sim/com/dispatch_object.h"

#include <cstdio>
#include <new>
#include <string>

#include "automation/com/com_variant.h"
#include "automation/com/unique_variant.h"
#include "platform/win32/text.h"
#include "quendra_sim/runtime.h"

namespace quendra_sim::com {
namespace {

std::string utf8(const wchar_t* text) { return platform::win32::toUtf8(text ? text : L""); }

// Every call's argument types go to stderr, so that a test can see how a
// client passed them (VT_I2|VT_BYREF, say); stdout keeps the same lines as
// on every other system.
void traceArguments(const Member& member, const Arguments& arguments)
{
    std::string line = "quendra-sim: arguments " + utf8(member.name);
    for (UINT i = 0; i < arguments.size(); ++i)
        line += ' ' + automation::com::vtName(V_VT(&arguments[i]));
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// A code passed to rejected() needs a case here; otherwise the report says E_FAIL while the client
// still gets the real code.
const char* hresultName(HRESULT result)
{
    switch (result) {
    case DISP_E_BADPARAMCOUNT: return "DISP_E_BADPARAMCOUNT";
    case DISP_E_TYPEMISMATCH: return "DISP_E_TYPEMISMATCH";
    case DISP_E_OVERFLOW: return "DISP_E_OVERFLOW";
    case DISP_E_NONAMEDARGS: return "DISP_E_NONAMEDARGS";
    case DISP_E_MEMBERNOTFOUND: return "DISP_E_MEMBERNOTFOUND";
    case DISP_E_UNKNOWNNAME: return "DISP_E_UNKNOWNNAME";
    default: return "E_FAIL";
    }
}

}  // namespace

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IDispatch) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
}

ULONG DispatchObject::AddRef() { return ++references_; }

// The count starts at 1 for the creator, whose smart pointer must take that reference over without
// adding another.
ULONG DispatchObject::Release()
{
    // Keep the result of the decrement in a local: after the delete, no member may be read.
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count)
{
    // A count of zero tells clients that there is no type information and that they must bind by
    // name.
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    // Only names[0] is a member; the others would name its arguments, and their ids stay unknown.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (const Member& member : members()) {
        // The comparison ignores case, so "getrealtimedb" finds GetRealTimeDB. If argument names
        // follow, the member's id is still filled in, but the call fails.
        if (CompareStringOrdinal(names[0], -1, member.name, -1, TRUE) == CSTR_EQUAL) {
            ids[0] = member.id;
            // None of our members has named arguments.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return rejected(utf8(names[0]), DISP_E_UNKNOWNNAME).result;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                               EXCEPINFO* exception, UINT* badArgument)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const Member* member = memberOf(id);
    // Either flag is enough, since some clients set both for a call whose result they use. A pure
    // property write is refused.
    if (!member || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return rejected(member ? utf8(member->name) : "", DISP_E_MEMBERNOTFOUND).result;
    if (!parameters)
        return E_INVALIDARG;
    if (parameters->cNamedArgs != 0)
        return rejected(utf8(member->name), DISP_E_NONAMEDARGS).result;
    // No exception may leave through COM.
    try {
        return invokeMember(*member, *parameters, result, exception, badArgument);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT DispatchObject::invokeMember(const Member& member, const DISPPARAMS& parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* badArgument)
{
    const Arguments arguments(parameters);
    traceArguments(member, arguments);
    // A local VARIANT gives the member somewhere to write even when the client passed no result,
    // and keeps a failed call from touching the client's.
    automation::com::unique_variant answer;
    const Outcome outcome = invoke(member.id, arguments, *answer.get(), exception);
    // The index goes out unchanged, and COM counts it in DISPPARAMS order, last argument first,
    // unlike Arguments: of two arguments, the first has index 1.
    if (FAILED(outcome.result) && badArgument)
        *badArgument = outcome.badArgument;
    if (result && SUCCEEDED(outcome.result))
        answer.releaseTo(result);
    return outcome.result;
}

Outcome DispatchObject::rejected(std::string_view member, HRESULT result, UINT badArgument)
{
    runtime_.reportRejected(member, hresultName(result));
    return {result, badArgument};
}

const Member* DispatchObject::memberOf(DISPID id) const
{
    for (const Member& member : members())
        if (member.id == id)
            return &member;
    return nullptr;
}

}  // namespace quendra_sim::com
