#pragma once

#include <ole2.h>
#include <windows.h>

#include <atomic>
#include <span>
#include <string_view>

namespace quendra_sim {
class Runtime;
}

namespace quendra_sim::com {

struct Member {
    const wchar_t* name;
    DISPID id;
};

// The arguments of one call, first argument first, by-reference ones as
// they came (VT_BYREF set).
class Arguments {
public:
    explicit Arguments(const DISPPARAMS& parameters) : parameters_(parameters) {}
    UINT size() const { return parameters_.cArgs; }
    // DISPPARAMS holds the arguments last first.
    const VARIANT& operator[](UINT index) const { return parameters_.rgvarg[size() - 1 - index]; }

private:
    const DISPPARAMS& parameters_;
};

// What a member answers: a result, or a failed HRESULT (and, for
// DISP_E_EXCEPTION, the EXCEPINFO filled in), and which argument was bad.
struct Outcome {
    HRESULT result = S_OK;
    UINT badArgument = 0;
};

// An IDispatch written by hand, with no type library: members are found by
// name, case-insensitively, in the table that a subclass gives, and invoked
// as methods or property reads. Reference counted; deletes itself.
class DispatchObject : public IDispatch {
public:
    explicit DispatchObject(Runtime& runtime) : runtime_(runtime) {}
    virtual ~DispatchObject() = default;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;

protected:
    Runtime& runtime() { return runtime_; }
    // Refuses a call that the runtime never sees, and reports it.
    Outcome rejected(std::string_view member, HRESULT result, UINT badArgument = 0);
    virtual std::span<const Member> members() const = 0;
    // `result` is an empty VARIANT to fill; never null.
    virtual Outcome invoke(DISPID id, const Arguments& arguments, VARIANT& result, EXCEPINFO* exception) = 0;

private:
    const Member* memberOf(DISPID id) const;
    HRESULT invokeMember(const Member& member, const DISPPARAMS& parameters, VARIANT* result, EXCEPINFO* exception,
                         UINT* badArgument);

    Runtime& runtime_;
    std::atomic<ULONG> references_{1};
};

}  // namespace quendra_sim::com
