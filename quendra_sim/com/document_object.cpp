#include "quendra_sim/com/document_object.h"

#include "quendra_sim/com/real_time_db.h"
#include "quendra_sim/runtime.h"
#include "runtime_link/contract.h"

namespace quendra_sim::com {
namespace {

constexpr DISPID kGetRealTimeDB = 1;
constexpr Member kMembers[] = {{L"GetRealTimeDB", kGetRealTimeDB}};

}  // namespace

DocumentObject::DocumentObject(Runtime& runtime, bool deferredErrors)
    : DispatchObject(runtime),
      realTimeDb_(automation::com::com_ptr<IDispatch>::attach(new RealTimeDb(runtime, deferredErrors)))
{
}

void DocumentObject::disconnect()
{
    CoDisconnectObject(realTimeDb_.get(), 0);
    CoDisconnectObject(static_cast<IDispatch*>(this), 0);
}

std::span<const Member> DocumentObject::members() const { return kMembers; }

Outcome DocumentObject::invoke(DISPID, const Arguments& arguments, VARIANT& result, EXCEPINFO*)
{
    if (arguments.size() != 0)
        return rejected(runtime_link::kGetRealTimeDB, DISP_E_BADPARAMCOUNT);
    const bool nothing = runtime().getRealTimeDb().empty();
    V_VT(&result) = VT_DISPATCH;
    V_DISPATCH(&result) = nothing ? nullptr : automation::com::com_ptr<IDispatch>::copy(realTimeDb_.get()).detach();
    return {};
}

}  // namespace quendra_sim::com
