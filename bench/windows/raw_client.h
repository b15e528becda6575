#pragma once

// A raw late-bound client of the runtime: plain IDispatch calls from the
// calling thread, nothing of the panel's in between. A read invokes the
// document's GetRealTimeDB, whose DISPID it asked for once, then asks that
// object for GetVariableValue by name, invokes it, and releases the object.
// That is the fewest calls a client can make: a DISPID holds for the
// object that gave it, and each read gets a database object of its own. A
// write is the same with SetVariableValue, its value passed by reference as
// the panel passes it.

#include <windows.h>
// ole2.h after the types of windows.h.
#include <ole2.h>

#include <stdexcept>

namespace bench {

inline void check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw std::runtime_error(what);
}

// The raw client: plain IDispatch calls, nothing of the panel's in between.
class RawClient {
public:
    RawClient()
    {
        CLSID clsid{};
        check(::CLSIDFromProgID(L"Quendra.Document.10.1", &clsid), "CLSIDFromProgID");
        IUnknown* unknown = nullptr;
        check(::GetActiveObject(clsid, nullptr, &unknown), "GetActiveObject");
        const HRESULT asked = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&document_));
        unknown->Release();
        check(asked, "QueryInterface");
        getRealTimeDb_ = idOf(*document_, L"GetRealTimeDB");
    }
    ~RawClient() { document_->Release(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // The value, or nothing when `value` is null, which leaves it cleared.
    void read(const wchar_t* path, VARIANT* kept = nullptr)
    {
        VARIANT db = realTimeDb();
        VARIANT argument;
        ::VariantInit(&argument);
        argument.vt = VT_BSTR;
        argument.bstrVal = ::SysAllocString(path);
        VARIANT value;
        ::VariantInit(&value);
        invoke(*db.pdispVal, idOf(*db.pdispVal, L"GetVariableValue"), &argument, 1, value);
        if (kept)
            *kept = value;
        else
            ::VariantClear(&value);
        ::VariantClear(&argument);
        ::VariantClear(&db);
    }

    void write(const wchar_t* path, short value)
    {
        VARIANT db = realTimeDb();
        // Last argument first.
        VARIANT arguments[2];
        ::VariantInit(&arguments[0]);
        arguments[0].vt = VT_I2 | VT_BYREF;
        arguments[0].piVal = &value;
        ::VariantInit(&arguments[1]);
        arguments[1].vt = VT_BSTR;
        arguments[1].bstrVal = ::SysAllocString(path);
        VARIANT answer;
        ::VariantInit(&answer);
        invoke(*db.pdispVal, idOf(*db.pdispVal, L"SetVariableValue"), arguments, 2, answer);
        ::VariantClear(&answer);
        ::VariantClear(&arguments[1]);
        ::VariantClear(&db);
    }

private:
    VARIANT realTimeDb()
    {
        VARIANT db;
        ::VariantInit(&db);
        invoke(*document_, getRealTimeDb_, nullptr, 0, db);
        if (db.vt != VT_DISPATCH)
            throw std::runtime_error("GetRealTimeDB gave no object");
        return db;
    }

    static DISPID idOf(IDispatch& target, const wchar_t* member)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
        DISPID id = DISPID_UNKNOWN;
        check(target.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), "GetIDsOfNames");
        return id;
    }

    static void invoke(IDispatch& target, DISPID id, VARIANT* arguments, UINT count, VARIANT& result)
    {
        DISPPARAMS parameters{arguments, nullptr, count, 0};
        check(target.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters,
                            &result, nullptr, nullptr),
              "Invoke");
    }

    IDispatch* document_ = nullptr;
    DISPID getRealTimeDb_ = DISPID_UNKNOWN;
};

}  // namespace bench
