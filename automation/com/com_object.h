#pragma once

#include <ole2.h>
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "automation/com/com_ptr.h"
#include "automation/object.h"

namespace automation::com {

// The DISPIDs an object has given for member names. A name's DISPID stays
// the same for the life of the object, so each is asked for once; the calls
// share it with the call thread, which may still be using it after a caller
// stopped waiting.
struct DispatchIds {
    std::mutex lock;
    std::map<std::string, DISPID, std::less<>> byName;
};

// A late-bound COM object: a call looks the member up by name
// (GetIDsOfNames), the first time only, and invokes it as a method or a
// property read, on the call thread, and fails with 440 when the two get no
// answer within the call timeout. Its reference is released there too,
// never by the caller. The document object lives as long as the panel and
// so looks each member up once; a real-time database object, asked for anew
// by every operation, looks its member up each time.
class ComObject : public Object {
public:
    explicit ComObject(com_ptr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    ~ComObject() override;

    Variant call(std::string_view member, const std::vector<Argument>& arguments) override;
    // Both calls and the release of the object between them in one job on
    // the call thread, within one call timeout: one hop there and back, not
    // two.
    Variant callThrough(std::string_view first, std::string_view second, const std::vector<Argument>& arguments,
                        bool& firstAnswered) override;

    IDispatch* dispatch() const { return dispatch_.get(); }
    const com_ptr<IDispatch>& held() const { return dispatch_; }
    const std::shared_ptr<DispatchIds>& ids() const { return ids_; }

private:
    com_ptr<IDispatch> dispatch_;
    std::shared_ptr<DispatchIds> ids_ = std::make_shared<DispatchIds>();
};

}  // namespace automation::com
