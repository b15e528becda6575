// The COM backend in one process: VARIANT to value and back, the error
// numbers of HRESULTs and EXCEPINFOs, late-bound calls into the stand-in's
// objects, and the stand-in's CLSIDs. Run it under a user locale whose
// decimal separator is "." (run.sh does).
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "automation/com/apartment.h"
#include "automation/com/com_error.h"
#include "automation/com/com_object.h"
#include "automation/com/com_variant.h"
#include "automation/com/excep_info.h"
#include "automation/com/unique_bstr.h"
#include "platform/win32/text.h"
#include "quendra_sim/com/document_object.h"
#include "quendra_sim/com/name_uuid.h"
#include "quendra_sim/runtime.h"
#include "tests/support/doubles.h"
#include "tests/windows/harness.h"

using automation::Variant;
using automation::com::unique_variant;
using tests::windows::check;
using tests::windows::checkEqual;

namespace {

// Gives the kind's name, a space and the value as one string, so that a row compares the kind and
// the value at once: a 16-bit -7 becomes "Integer -7". Kinds without a payload keep the space,
// which is why the tables expect "Empty " and "Null ". The result is never empty, so an empty
// expectation cannot match a value.
std::string described(const Variant& value)
{
    // std::to_string writes a Single or Double with six decimals, so 21.3f reads "21.299999" and
    // differences beyond the sixth decimal go unnoticed. A Boolean becomes 1 or 0.
    return std::string(automation::kindName(value)) + " " +
           std::visit(
               [](const auto& v) -> std::string {
                   using T = std::decay_t<decltype(v)>;
                   // Text is put in quotes, so that an empty string stays visible and the String
                   // "7" cannot pass for a number. An object is told apart only from Nothing, not
                   // from another object.
                   if constexpr (std::is_same_v<T, std::string>)
                       return '"' + v + '"';
                   else if constexpr (std::is_same_v<T, automation::ObjectRef>)
                       return v ? "object" : "Nothing";
                   else if constexpr (std::is_arithmetic_v<T>)
                       return std::to_string(v);
                   else
                       return "";
               },
               value);
}

// Reads the text under the invariant locale, so "." is the decimal separator whatever the user's
// settings are. The text is taken by value because data() then gives a writable pointer, for
// headers that declare the parameter without const.
DECIMAL decimalOf(std::wstring text)
{
    DECIMAL decimal{};
    VarDecFromStr(text.data(), LOCALE_INVARIANT, 0, &decimal);
    return decimal;
}

// A VARIANT made by a row's `fill`, which must leave it owning what it holds.
struct FromRow {
    std::string name;
    std::function<void(VARIANT&)> fill;
    std::string expected;  // described(); empty when an error is expected
    // Text that the error's description must contain, looked at only when the conversion raises.
    std::string errorMentions = {};
};

// One function serves rows that expect a value and rows that expect an error. If an error row is
// converted after all, the comparison with its empty expectation fails; if a value row raises, the
// first check in the handler fails and shows the error's description.
void fromVariantGivesTheValue(const FromRow& row)
{
    unique_variant value;
    row.fill(*value.get());
    try {
        // The member name is passed only to appear in the error text, which the handler below
        // looks for in quotes.
        const Variant got = automation::com::fromVariant(*value.get(), "GetVariableValue");
        checkEqual(described(got), row.expected, "value");
    } catch (const automation::Error& e) {
        check(row.expected.empty(), "unexpected error " + e.description());
        checkEqual(e.number(), 13, "error number");
        check(e.description().find(row.errorMentions) != std::string::npos, "description: " + e.description());
        check(e.description().find("'GetVariableValue'") != std::string::npos, "no member in: " + e.description());
        // An answer did arrive here but could not be turned into a value, which a caller must be
        // able to tell from a call that got no answer.
        check(e.finding() == automation::Error::Finding::AnswerNotUnderstood, "the answer's error says no answer came");
    }
}

// Builds a row's fill: it writes the type tag, then lets `set` write the matching union member.
// Both are captured by copy, because the function is called long after this one has returned. It
// does not suit VT_DECIMAL, whose payload overlaps the tag.
template <typename Set>
std::function<void(VARIANT&)> of(VARTYPE type, Set set)
{
    return [type, set](VARIANT& v) {
        V_VT(&v) = type;
        set(v);
    };
}

std::vector<FromRow> fromRows()
{
    // What the by-reference rows point at, owned here for the whole run.
    static short i2 = -7;
    // The by-reference rows need objects that outlive this function, since their fills run later
    // from the case list. A VARIANT with VT_BYREF does not own its target, so clearing one leaves
    // these as they are for the next use.
    static automation::com::unique_bstr byrefOwner(automation::com::allocateBstr(L"by reference"));
    // V_BSTRREF takes the address of a BSTR variable, not the BSTR itself, so the owner's pointer
    // is kept in a variable of its own.
    static BSTR byrefText = byrefOwner.get();
    // The target of the VT_VARIANT|VT_BYREF row: the conversion has to follow the pointer to this
    // whole VARIANT and give its Double 2.5.
    static unique_variant inner = [] {
        unique_variant v;
        V_VT(v.get()) = VT_R8;
        V_R8(v.get()) = 2.5;
        return v;
    }();
    // Writes nothing, for types whose tag alone says everything; used by itself it leaves the
    // VARIANT as it was created.
    const auto nothing = [](VARIANT&) {};
    // Unsigned integers go to a signed kind wide enough for them: 255 to Integer, 65535 to Long,
    // 4294967295 to LongLong. A VT_UI8 stays LongLong up to 9223372036854775807 and becomes text
    // from the next value on, so it never turns negative. VT_CY counts ten-thousandths, so
    // -123456789 reads -12345.6789; it and VT_DECIMAL become text, which keeps every digit.
    return {
        {"VT_EMPTY", nothing, "Empty "},
        {"VT_NULL", of(VT_NULL, nothing), "Null "},
        {"VT_BOOL true", of(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; }), "Boolean 1"},
        {"VT_BOOL false", of(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_FALSE; }), "Boolean 0"},
        {"VT_I1", of(VT_I1, [](VARIANT& v) { V_I1(&v) = -128; }), "Integer -128"},
        {"VT_UI1", of(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 255; }), "Integer 255"},
        {"VT_I2", of(VT_I2, [](VARIANT& v) { V_I2(&v) = -32768; }), "Integer -32768"},
        {"VT_UI2", of(VT_UI2, [](VARIANT& v) { V_UI2(&v) = 65535; }), "Long 65535"},
        {"VT_I4", of(VT_I4, [](VARIANT& v) { V_I4(&v) = -2147483647 - 1; }), "Long -2147483648"},
        {"VT_INT", of(VT_INT, [](VARIANT& v) { V_INT(&v) = 7; }), "Long 7"},
        {"VT_UI4", of(VT_UI4, [](VARIANT& v) { V_UI4(&v) = 4294967295u; }), "LongLong 4294967295"},
        {"VT_UINT", of(VT_UINT, [](VARIANT& v) { V_UINT(&v) = 3000000000u; }), "LongLong 3000000000"},
        {"VT_I8", of(VT_I8, [](VARIANT& v) { V_I8(&v) = std::numeric_limits<LONGLONG>::min(); }),
         "LongLong -9223372036854775808"},
        {"VT_UI8 in range", of(VT_UI8, [](VARIANT& v) { V_UI8(&v) = 9223372036854775807ull; }),
         "LongLong 9223372036854775807"},
        {"VT_UI8 beyond", of(VT_UI8, [](VARIANT& v) { V_UI8(&v) = 9223372036854775808ull; }),
         "String \"9223372036854775808\""},
        {"VT_UI8 max", of(VT_UI8, [](VARIANT& v) { V_UI8(&v) = 18446744073709551615ull; }),
         "String \"18446744073709551615\""},
        {"VT_R4", of(VT_R4, [](VARIANT& v) { V_R4(&v) = 0.5f; }), "Single 0.500000"},
        {"VT_R4 keeps its value", of(VT_R4, [](VARIANT& v) { V_R4(&v) = 21.3f; }), "Single 21.299999"},
        {"VT_R8", of(VT_R8, [](VARIANT& v) { V_R8(&v) = -3.75; }), "Double -3.750000"},
        {"VT_BSTR",
         of(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = automation::com::allocateBstr(L"Gr\u00fc\u00dfe \U0001D11E"); }),
         "String \"Gr\u00fc\u00dfe \U0001D11E\""},
        {"VT_BSTR null", of(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = nullptr; }), "String \"\""},
        {"VT_BSTR with NUL",
         of(VT_BSTR,
            [](VARIANT& v) {
                // The length is given because a bare literal would end at the first NUL. The
                // expected text has one too: 6 letters of "String", a space, two quotes and 3
                // characters make 12.
                V_BSTR(&v) = automation::com::allocateBstr({L"a\0b", 3});
            }),
         std::string("String \"a\0b\"", 12)},
        {"VT_CY", of(VT_CY, [](VARIANT& v) { V_CY(&v).int64 = -123456789; }), "String \"-12345.6789\""},
        {"VT_DECIMAL",
         [](VARIANT& v) {
             // A DECIMAL covers the whole VARIANT, the type tag included, so this assignment
             // overwrites the tag with the DECIMAL's reserved field. The tag must therefore be
             // written after it; the other way round the VARIANT would read as VT_EMPTY.
             V_DECIMAL(&v) = decimalOf(L"-1234567890123456789012.345678");
             V_VT(&v) = VT_DECIMAL;
         },
         "String \"-1234567890123456789012.345678\""},
        {"VT_DISPATCH null", of(VT_DISPATCH, [](VARIANT& v) { V_DISPATCH(&v) = nullptr; }), "Object Nothing"},
        {"VT_UNKNOWN null", of(VT_UNKNOWN, [](VARIANT& v) { V_UNKNOWN(&v) = nullptr; }), "Object Nothing"},
        {"VT_I2|VT_BYREF", of(VT_I2 | VT_BYREF, [](VARIANT& v) { V_I2REF(&v) = &i2; }), "Integer -7"},
        {"VT_BSTR|VT_BYREF", of(VT_BSTR | VT_BYREF, [](VARIANT& v) { V_BSTRREF(&v) = &byrefText; }),
         "String \"by reference\""},
        {"VT_VARIANT|VT_BYREF", of(VT_VARIANT | VT_BYREF, [](VARIANT& v) { V_VARIANTREF(&v) = inner.get(); }),
         "Double 2.500000"},
        {"VT_ERROR", of(VT_ERROR, [](VARIANT& v) { V_ERROR(&v) = DISP_E_PARAMNOTFOUND; }), "", "VT_ERROR"},
        {"VT_ARRAY|VT_I2", of(VT_ARRAY | VT_I2, [](VARIANT& v) { V_ARRAY(&v) = SafeArrayCreateVector(VT_I2, 0, 1); }),
         "", "VT_ARRAY|VT_I2"},
        {"unknown type", of(0x49, [](VARIANT&) {}), "", "VT_0x0049"},
    };
}

// The platform's text of a date is its own affair, but it is text, and it
// is the platform's.
void dateBecomesThePlatformsText()
{
    unique_variant date;
    V_VT(date.get()) = VT_DATE;
    V_DATE(date.get()) = 45000.5;  // 15 March 2023, noon
    const Variant got = automation::com::fromVariant(*date.get(), "GetVariableValue");
    // std::get throws when the kind is not String, so another kind fails the case here. Only the
    // year is looked for, because the order and separators of a date follow the user's locale.
    const std::string text = std::get<std::string>(got);
    check(text.find("2023") != std::string::npos, "date text: " + text);
}

// A value, with the type tags expected when it is held by value and when it is referred to.
struct RoundTripRow {
    std::string name;
    Variant value;
    VARTYPE type;
    // VT_EMPTY and VT_NULL have no by-reference form of their own, so those two rows expect a
    // reference to the whole VARIANT; the others expect their own type with VT_BYREF added.
    VARTYPE referenceType;
};

// Takes a value to a VARIANT and back twice, directly and through a reference. The tags are
// checked as well, since a value could come back right from a type that a server would not accept.
void valuesSurviveTheVariant(const RoundTripRow& row)
{
    unique_variant held = automation::com::toVariant(row.value);
    checkEqual(held.type(), row.type, "VARIANT type");
    // Points into `held` and owns nothing, so `held` must outlive it and it must not be cleared.
    const VARIANT reference = automation::com::referenceTo(*held.get());
    checkEqual(V_VT(&reference), row.referenceType, "by-reference type");
    checkEqual(described(automation::com::fromVariant(*held.get(), "x")), described(row.value), "by value");
    checkEqual(described(automation::com::fromVariant(reference, "x")), described(row.value), "by reference");
}

// An HRESULT and the error expected from it; `mentions` need only occur somewhere in the
// description.
struct HresultRow {
    std::string name;
    HRESULT result;
    int number;
    std::string mentions;
    // The last two fields have defaults, so a row that leaves them out demands that there is no
    // finding and that the outcome is known.
    automation::Error::Finding finding = automation::Error::Finding::None;
    // Once the call has gone out, the failure leaves open whether it was
    // carried out.
    bool unknownOnceSent = false;
};

// Puts the same HRESULT through both conversions. errorOf stands for a failure before any call
// went out and must never leave the outcome open; errorOfSentCall may, and must do so exactly for
// the marked rows.
void hresultsGetTheirNumbers(const HresultRow& row)
{
    const automation::Error error = automation::com::errorOf(row.result);
    checkEqual(error.number(), row.number, "number");
    check(error.description().find(row.mentions) != std::string::npos, "description: " + error.description());
    // Compared as int because checkEqual prints both sides with <<, which a scoped enumeration
    // does not have.
    checkEqual(static_cast<int>(error.finding()), static_cast<int>(row.finding), "finding");
    check(!error.outcomeUnknown(), "a failure before any call says it may have been carried out");
    checkEqual(automation::com::errorOfSentCall(row.result).outcomeUnknown(), row.unknownOnceSent,
               "outcome unknown once sent");
}

struct ExceptionRow {
    std::string name;
    // An EXCEPINFO names its error in either wCode or scode, so each row sets one of them and
    // leaves the other 0.
    WORD wCode;
    SCODE scode;
    // A null source or description means that the server gave none, which is not the same as an
    // empty text.
    const wchar_t* source;
    const wchar_t* description;
    int number;
    std::string expected;
};

// Fills an EXCEPINFO as a server would and checks the number and the whole description, so that an
// added prefix or a dropped source shows.
void exceptionsKeepTheServersWords(const ExceptionRow& row)
{
    automation::com::unique_excepinfo exception;
    EXCEPINFO* info = exception.put();
    info->wCode = row.wCode;
    info->scode = row.scode;
    // Allocated as BSTRs because whoever receives an EXCEPINFO frees its strings with
    // SysFreeString; a pointer to a literal could not be freed so.
    info->bstrSource = row.source ? SysAllocString(row.source) : nullptr;
    info->bstrDescription = row.description ? SysAllocString(row.description) : nullptr;
    const automation::Error error = automation::com::errorOf(exception.filled(true));
    checkEqual(error.number(), row.number, "number");
    checkEqual(error.description(), row.expected, "description");
    // What the runtime raises never proves by itself that it is gone.
    check(error.finding() == automation::Error::Finding::None, "a finding from the runtime's own words");
}

// A server's deferred fill-in. It sets no source, so the expected text has nothing between
// "Automation error: " and the description.
HRESULT STDAPICALLTYPE fillLater(EXCEPINFO* info)
{
    info->bstrDescription = SysAllocString(L"filled in later");
    info->scode = E_FAIL;
    return S_OK;
}

// Asked of a server in this process; one in another is never called, and
// the error is what the EXCEPINFO held.
void deferredExceptionIsFilledInHereOnly()
{
    automation::com::unique_excepinfo here;
    // Only the function pointer is set, so the words expected below can come from nowhere but a
    // call to fillLater.
    here.put()->pfnDeferredFillIn = fillLater;
    checkEqual(automation::com::errorOf(here.filled(true)).description(), "Automation error: filled in later",
               "description, in this process");
    automation::com::unique_excepinfo elsewhere;
    EXCEPINFO* info = elsewhere.put();
    // Set beforehand, since without the fill-in this is all that the error can be made from:
    // DISP_E_TYPEMISMATCH gives 13.
    info->scode = DISP_E_TYPEMISMATCH;
    // An address no process of ours has code at: a call would fault.
    info->pfnDeferredFillIn = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(EXCEPINFO*)>(std::uintptr_t{0x10});
    const automation::Error error = automation::com::errorOf(elsewhere.filled(false));
    checkEqual(error.number(), 13, "number, from another process");
    // The pointer must also be gone from the result, so that no later user of the structure can
    // call it.
    check(elsewhere.filled(false).pfnDeferredFillIn == nullptr, "the foreign fill-in was kept");
}

// The stand-in's own objects, called in this process: the arguments arrive
// in order, the by-reference one as VT_I2|VT_BYREF, and faults as EXCEPINFO.
struct InProcess {
    // Members are built in this order and destroyed in reverse. The runtime takes the options and
    // writes to `lines`, and the document refers to the runtime, so each must stay below what it
    // uses.
    quendra_sim::Options options = [] {
        quendra_sim::Options o;
        // Both are 16-bit, so a read gives the kind Integer.
        o.variables = {{"A", std::int16_t{1}}, {"B", std::int16_t{2}}};
        return o;
    }();
    std::vector<std::string> lines;
    // The callback holds `this`, so an InProcess must stay where it was built and not be copied or
    // moved.
    quendra_sim::Runtime runtime{options, [this](const std::string& line) { lines.push_back(line); }};
    automation::ObjectRef document = std::make_shared<automation::com::ComObject>(
        automation::com::com_ptr<IDispatch>::attach(new quendra_sim::com::DocumentObject(runtime)));

    // Calls GetRealTimeDB anew each time; std::get throws if the answer is not an object.
    automation::ObjectRef database() { return std::get<automation::ObjectRef>(document->call("GetRealTimeDB", {})); }
};

void callsReachTheObjectInOrder()
{
    InProcess sim;
    // The flag beside each argument asks for it by reference, so "B" goes by value and -3 by
    // reference. DISPPARAMS holds arguments last to first, and a missed reversal would swap the
    // two.
    const Variant answer =
        sim.database()->call("setvariablevalue", {{std::string("B"), false}, {std::int16_t{-3}, true}});  // any case
    checkEqual(described(answer), "Boolean 1", "answer");
    // The line shows the member's own spelling although the call used lower case, and the
    // arguments in the order they were given.
    checkEqual(sim.lines.back(), "call SetVariableValue B -3 -> Boolean true", "line");
    // Reads "A", which the write to "B" must have left at 1; here the text is what goes by
    // reference.
    checkEqual(described(sim.database()->call("GetVariableValue", {{std::string("A"), true}})), "Integer 1",
               "a path by reference");
}

void inProcessFaultsAreExceptions()
{
    InProcess sim;
    const tests::support::Raised raised = tests::support::raisedBy([&] {
        sim.database()->call("GetVariableValue", {{std::string("C"), false}});
    });
    checkEqual(raised.number, 440, "number");
    checkEqual(raised.description, "Automation error: Quendra.Error.UnknownVariable: No variable named \"C\"",
               "description");
}

// Passes every call on to the object it wraps, counting the names asked for.
class CountingDispatch final : public IDispatch {
public:
    // Takes over the caller's reference to `inner` without an AddRef; the destructor gives it
    // back.
    explicit CountingDispatch(IDispatch* inner) : inner_(inner) {}
    virtual ~CountingDispatch() { inner_->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // Other interfaces are refused instead of being asked of the inner object, whose pointer
        // would let later calls pass by the counter.
        if (iid != IID_IUnknown && iid != IID_IDispatch) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local, because refs_ no longer exists after `delete this`.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        // Counted before the call goes on, so lookups that fail count too.
        ++lookups;
        return inner_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override
    {
        return inner_->Invoke(id, iid, locale, flags, parameters, result, exception, badArgument);
    }

    int lookups = 0;

private:
    IDispatch* inner_;
    // Starts at 1, the reference of whoever creates the object.
    ULONG refs_ = 1;
};

// The document lives as long as the panel: each of its members is looked up
// once, however often it is called; a name it does not know is asked for
// again, and still fails.
void documentLooksEachMemberUpOnce()
{
    InProcess sim;
    // The plain pointer is kept to read `lookups`; it stays valid only while `document`, which
    // holds the sole lasting reference, is alive.
    auto* counting = new CountingDispatch(new quendra_sim::com::DocumentObject(sim.runtime));
    // attach takes over the reference from creation. An extra AddRef here would keep the count
    // from reaching 0, and neither object would be destroyed.
    automation::com::ComObject document(automation::com::com_ptr<IDispatch>::attach(counting));
    for (int read = 0; read < 3; ++read) {
        // The database comes straight from the inner object and is not wrapped, so looking up
        // GetVariableValue on it does not add to the count.
        const auto database = std::get<automation::ObjectRef>(document.call("GetRealTimeDB", {}));
        checkEqual(described(database->call("GetVariableValue", {{std::string("A"), false}})), "Integer 1", "value");
    }
    checkEqual(counting->lookups, 1, "lookups of GetRealTimeDB");
    for (int attempt = 0; attempt < 2; ++attempt)
        checkEqual(tests::support::raisedBy([&] { document.call("NoSuchMember", {}); }).number, 438, "unknown member");
    // One for GetRealTimeDB and one for each failed attempt make 3; a remembered failure would
    // give 2.
    checkEqual(counting->lookups, 3, "lookups after two unknown names");
}

struct ClsidRow {
    std::string name;  // the class identifier
    std::string clsid;
};

// The CLSID is computed from the class identifier, and the table pins the results, so a change to
// the computation shows here.
void classIdsHaveStableClsids(const ClsidRow& row)
{
    checkEqual(quendra_sim::com::guidText(quendra_sim::com::classIdUuid(row.name)), row.clsid, "CLSID");
}

// The same text in both encodings; each is the expected result of converting the other.
struct TextRow {
    std::string name;
    std::string utf8;
    std::wstring utf16;
};

void textCrossesTheBoundary(const TextRow& row)
{
    // Compared outside checkEqual, which prints its values to a narrow stream and cannot take a
    // std::wstring; a failure here therefore shows only 0 and 1.
    checkEqual(platform::win32::toUtf16(row.utf8) == row.utf16, true, "to UTF-16");
    checkEqual(platform::win32::toUtf8(row.utf16), row.utf8, "to UTF-8");
}

std::vector<tests::windows::Case> cases()
{
    std::vector<tests::windows::Case> all;
    // The row type is deduced from the vector that fromRows returns. The tables below are braced
    // lists, from which nothing can be deduced, so they name their row type.
    tests::windows::addRows(all, "from VARIANT", fromRows(), fromVariantGivesTheValue);
    all.push_back({"from VARIANT VT_DATE", dateBecomesThePlatformsText});
    // The values are chosen to show a loss: 2 to the power of 40 does not fit 32 bits, -100000
    // does not fit 16, and neither 21.3f nor 0.1 is exact in binary.
    tests::windows::addRows<RoundTripRow>(all, "round trip",
                                          {
                                              {"Empty", Variant{}, VT_EMPTY, VT_VARIANT | VT_BYREF},
                                              {"Null", automation::Null{}, VT_NULL, VT_VARIANT | VT_BYREF},
                                              {"Boolean", true, VT_BOOL, VT_BOOL | VT_BYREF},
                                              {"Integer", std::int16_t{-32768}, VT_I2, VT_I2 | VT_BYREF},
                                              {"Long", std::int32_t{-100000}, VT_I4, VT_I4 | VT_BYREF},
                                              {"LongLong", std::int64_t{1} << 40, VT_I8, VT_I8 | VT_BYREF},
                                              {"Single", 21.3f, VT_R4, VT_R4 | VT_BYREF},
                                              {"Double", 0.1, VT_R8, VT_R8 | VT_BYREF},
                                              {"String", std::string("\u00e9t\u00e9"), VT_BSTR, VT_BSTR | VT_BYREF},
                                              {"Nothing", automation::ObjectRef{}, VT_DISPATCH, VT_DISPATCH | VT_BYREF},
                                          },
                                          valuesSurviveTheVariant);
    constexpr auto gone = automation::Error::Finding::RuntimeGone;
    constexpr auto disconnected = automation::Error::Finding::Disconnected;
    constexpr auto none = automation::Error::Finding::None;
    // The codes ending in DNE say that the call did not execute, so even once sent their outcome
    // is known, unlike that of their counterparts. An HRESULT without a number of its own becomes
    // 440 with its hexadecimal code in the description.
    tests::windows::addRows<HresultRow>(
        all, "HRESULT",
        {
            {"DISP_E_UNKNOWNNAME", DISP_E_UNKNOWNNAME, 438, "doesn't support"},
            {"DISP_E_MEMBERNOTFOUND", DISP_E_MEMBERNOTFOUND, 438, "doesn't support"},
            {"RPC_S_SERVER_UNAVAILABLE", HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), 462, "unavailable", gone, true},
            {"RPC_E_SERVER_DIED", RPC_E_SERVER_DIED, 462, "unavailable", gone, true},
            {"RPC_E_SERVER_DIED_DNE", RPC_E_SERVER_DIED_DNE, 462, "unavailable", gone},
            {"RPC_E_DISCONNECTED", RPC_E_DISCONNECTED, 462, "unavailable", disconnected, true},
            // The proxy's own answer, given without calling.
            {"CO_E_OBJNOTCONNECTED", CO_E_OBJNOTCONNECTED, 462, "unavailable", disconnected},
            // What Wine answers for an object its runtime has disconnected.
            {"RPC_S_UNKNOWN_IF", HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF), 462, "unavailable", disconnected, true},
            // What Wine answers when the runtime ends with the call in hand.
            {"RPC_S_CALL_FAILED", HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), 440, "0x800706BE", none, true},
            {"RPC_S_CALL_FAILED_DNE", HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE), 440, "0x800706BF"},
            {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH, 13, "Type mismatch"},
            {"E_FAIL", E_FAIL, 440, "Automation error: 0x80004005"},
            {"E_NOINTERFACE", E_NOINTERFACE, 440, "Automation error: 0x80004002"},
            {"MK_E_UNAVAILABLE", MK_E_UNAVAILABLE, 440, "0x800401E3"},
        },
        hresultsGetTheirNumbers);
    // A code in FACILITY_ITF has a meaning only for the interface that returns it, so it maps to
    // no particular number and the rows using it expect 440.
    const SCODE own = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0201);
    // A wCode other than 0 is the number itself, and the description stands alone, without source
    // or prefix: 11 gives "Division by zero" though the source is "Server". Otherwise the scode
    // decides, and only 440 gets the "Automation error: " prefix. The last two rows give 462 yet
    // must carry no finding, unlike RPC_E_DISCONNECTED returned as an HRESULT.
    tests::windows::addRows<ExceptionRow>(
        all, "EXCEPINFO",
        {
            {"source and description", 0, own, L"Quendra.Error.ReadOnly", L"Variable \"A\" is read-only", 440,
             "Automation error: Quendra.Error.ReadOnly: Variable \"A\" is read-only"},
            {"description only", 0, own, nullptr, L"went wrong", 440, "Automation error: went wrong"},
            {"wCode is the number", 11, 0, L"Server", L"Division by zero", 11, "Division by zero"},
            {"wCode without words", 5, 0, nullptr, nullptr, 5, "Application-defined or object-defined error"},
            {"scode with a number", 0, DISP_E_TYPEMISMATCH, nullptr, L"not a number", 13, "not a number"},
            {"nothing but the scode", 0, E_FAIL, nullptr, nullptr, 440, automation::com::errorOf(E_FAIL).description()},
            {"a 462 of its own", 462, 0, nullptr, L"Busy elsewhere", 462, "Busy elsewhere"},
            {"a disconnection of its own", 0, RPC_E_DISCONNECTED, nullptr, nullptr, 462,
             "The remote server machine does not exist or is unavailable"},
        },
        exceptionsKeepTheServersWords);
    all.push_back({"EXCEPINFO filled in later", deferredExceptionIsFilledInHereOnly});
    all.push_back({"in-process call order and case", callsReachTheObjectInOrder});
    all.push_back({"in-process fault", inProcessFaultsAreExceptions});
    all.push_back({"document members looked up once", documentLooksEachMemberUpOnce});
    tests::windows::addRows<ClsidRow>(all, "CLSID",
                                      {
                                          {"Quendra.Document.10.1", "{D7841BD5-DEAF-54DB-9582-627C379BA1D3}"},
                                          {"Quendra.Document.10.2", "{22DE9505-2C7A-5658-9567-1C44C7102229}"},
                                          {"Quendra.Document.11.0", "{D5D1DE49-6A71-5A9A-854B-267C82E8747A}"},
                                      },
                                      classIdsHaveStableClsids);
    // The surrogate pair is one character of four bytes in UTF-8 and two units in UTF-16. The row
    // with a NUL gives the length 3 on both sides, so a conversion that stops at the NUL fails.
    tests::windows::addRows<TextRow>(all, "text",
                                     {
                                         {"empty", "", L""},
                                         {"ASCII", "VAR00001", L"VAR00001"},
                                         {"two-byte", "\u00fc\u00df", L"\u00fc\u00df"},
                                         {"no-break space", "1\u202f234", L"1\u202f234"},
                                         {"surrogate pair", "\U0001D11E", L"\U0001D11E"},
                                         {"NUL inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
                                     },
                                     textCrossesTheBoundary);
    return all;
}

}  // namespace

int main()
{
    // Declared before the cases run and destroyed after runCases returns, so that every COM call
    // in them falls within the apartment's life.
    automation::com::Apartment apartment(automation::com::Apartment::Kind::Caller);
    return tests::windows::runCases("com backend", cases());
}
