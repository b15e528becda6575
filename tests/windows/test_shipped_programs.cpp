// The programs as shipped in the zip, read back as Windows reads them: the
// version resource through GetFileVersionInfoW, the icon as a resource, the
// DLLs each imports, which must all come with Windows itself, no symbols or
// debug sections left in, the header's hardening flags and checksum, and
// the stack protector linked in.
//
//   test_shipped_programs.exe PROGRAM.exe...
#include <windows.h>
// After windows.h, which it needs.
#include <imagehlp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/text.h"
#include "tests/windows/harness.h"

using platform::win32::toUtf16;
using platform::win32::toUtf8;
using tests::windows::check;
using tests::windows::checkEqual;
using tests::windows::fail;

namespace {

struct Program {
    std::string name;  // the file's name, for the report
    std::wstring path;
};

// The project's version, "MAJOR.MINOR[.PATCH[.TWEAK]]", as the four numbers
// of a fixed version info; a part it leaves out is 0.
std::vector<unsigned> versionNumbers(const std::string& version)
{
    std::vector<unsigned> numbers;
    std::size_t at = 0;
    while (at <= version.size() && numbers.size() < 4) {
        const std::size_t dot = version.find('.', at);
        numbers.push_back(static_cast<unsigned>(std::stoul(version.substr(at, dot - at))));
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    numbers.resize(4, 0);
    return numbers;
}

std::vector<unsigned char> versionInfoOf(const Program& program)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.path.c_str(), &ignored);
    check(size != 0,
          "no version resource (GetFileVersionInfoSizeW failed, error " + std::to_string(GetLastError()) + ")");
    std::vector<unsigned char> block(size);
    check(GetFileVersionInfoW(program.path.c_str(), 0, size, block.data()) != 0, "GetFileVersionInfoW failed");
    return block;
}

// A string of the first language and code page the resource lists.
std::string versionString(std::vector<unsigned char>& block, const std::wstring& field)
{
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    check(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                         &length) != 0 &&
              length >= sizeof(Translation),
          "no translation in the version resource");
    wchar_t key[64];
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, field.c_str());
    wchar_t* value = nullptr;
    if (VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&value), &length) == 0 || value == nullptr)
        fail("no " + toUtf8(field) + " in the version resource");
    return toUtf8(std::wstring(value, wcsnlen(value, length)));
}

void versionStrings(const Program& program)
{
    auto block = versionInfoOf(program);
    checkEqual(versionString(block, L"ProductName"), std::string("Kesmira"), "ProductName");
    checkEqual(versionString(block, L"FileVersion"), std::string(KESMIRA_VERSION), "FileVersion");
    checkEqual(versionString(block, L"ProductVersion"), std::string(KESMIRA_VERSION), "ProductVersion");
}

void fixedVersion(const Program& program)
{
    auto block = versionInfoOf(program);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) != 0 &&
              length >= sizeof(VS_FIXEDFILEINFO),
          "no fixed version info");
    checkEqual(fixed->dwSignature, DWORD{0xFEEF04BD}, "signature");
    const auto n = versionNumbers(KESMIRA_VERSION);
    const auto shown = [](DWORD ms, DWORD ls) {
        return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." + std::to_string(HIWORD(ls)) + "." +
               std::to_string(LOWORD(ls));
    };
    const std::string expected =
        std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." + std::to_string(n[3]);
    checkEqual(shown(fixed->dwFileVersionMS, fixed->dwFileVersionLS), expected, "file version");
    checkEqual(shown(fixed->dwProductVersionMS, fixed->dwProductVersionLS), expected, "product version");
    checkEqual(fixed->dwFileType, DWORD{VFT_APP}, "file type");
}

BOOL CALLBACK countOne(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Explorer shows the first icon group of the file.
void hasIcon(const Program& program)
{
    const HMODULE image =
        LoadLibraryExW(program.path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(image != nullptr, "cannot load it as an image (error " + std::to_string(GetLastError()) + ")");
    int groups = 0;
    EnumResourceNamesW(image, RT_GROUP_ICON, countOne, reinterpret_cast<LONG_PTR>(&groups));
    FreeLibrary(image);
    check(groups > 0, "no icon resource");
}

// The file's headers, read from the file itself so that nothing is loaded
// or resolved on the way.
class PeImage {
public:
    explicit PeImage(const Program& program)
    {
        std::ifstream file(std::filesystem::path(program.path), std::ios::binary);
        check(bool(file), "cannot open it");
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        check(dos->e_magic == IMAGE_DOS_SIGNATURE, "no MZ header");
        const auto ntOffset = static_cast<std::size_t>(dos->e_lfanew);
        nt_ = at<IMAGE_NT_HEADERS64>(ntOffset);
        check(nt_->Signature == IMAGE_NT_SIGNATURE && nt_->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC,
              "not a 64-bit PE image");
        const std::size_t first =
            ntOffset + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt_->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i)
            sections_.push_back(*at<IMAGE_SECTION_HEADER>(first + i * sizeof(IMAGE_SECTION_HEADER)));
    }

    const IMAGE_NT_HEADERS64& nt() const { return *nt_; }
    const std::vector<char>& bytes() const { return bytes_; }
    const std::vector<IMAGE_SECTION_HEADER>& sections() const { return sections_; }

    template <typename T>
    const T* at(std::size_t offset) const
    {
        check(offset + sizeof(T) <= bytes_.size(), "truncated image");
        return reinterpret_cast<const T*>(bytes_.data() + offset);
    }

    std::size_t fileOffset(DWORD rva) const
    {
        for (const auto& s : sections_) {
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        fail("an address outside every section");
    }

    std::string textAt(std::size_t offset) const
    {
        const char* start = at<char>(offset);
        return std::string(start, strnlen(start, bytes_.size() - offset));
    }

private:
    std::vector<char> bytes_;
    const IMAGE_NT_HEADERS64* nt_ = nullptr;
    std::vector<IMAGE_SECTION_HEADER> sections_;
};

// Calls f with each import descriptor.
template <typename Each>
void forEachImportedDll(const PeImage& image, Each f)
{
    const auto& directory = image.nt().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return;
    for (std::size_t entry = image.fileOffset(directory.VirtualAddress);; entry += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* import = image.at<IMAGE_IMPORT_DESCRIPTOR>(entry);
        if (import->Name == 0)
            break;
        f(*import);
    }
}

std::vector<std::string> importedDlls(const PeImage& image)
{
    std::vector<std::string> names;
    forEachImportedDll(image, [&](const IMAGE_IMPORT_DESCRIPTOR& import) {
        names.push_back(image.textAt(image.fileOffset(import.Name)));
    });
    return names;
}

// The functions imported by name, from every DLL.
std::vector<std::string> importedFunctions(const PeImage& image)
{
    std::vector<std::string> names;
    forEachImportedDll(image, [&](const IMAGE_IMPORT_DESCRIPTOR& import) {
        const DWORD thunks = import.OriginalFirstThunk ? import.OriginalFirstThunk : import.FirstThunk;
        for (std::size_t at = image.fileOffset(thunks);; at += sizeof(IMAGE_THUNK_DATA64)) {
            const ULONGLONG thunk = image.at<IMAGE_THUNK_DATA64>(at)->u1.AddressOfData;
            if (thunk == 0)
                break;
            if (IMAGE_SNAP_BY_ORDINAL64(thunk))
                continue;
            const std::size_t byName = image.fileOffset(static_cast<DWORD>(thunk));
            names.push_back(image.textAt(byName + offsetof(IMAGE_IMPORT_BY_NAME, Name)));
        }
    });
    return names;
}

// No symbol table and no debug sections are left in a shipped program
// (the linker names long sections such as .debug_info "/4").
void stripped(const Program& program)
{
    const PeImage image(program);
    checkEqual(image.nt().FileHeader.NumberOfSymbols, DWORD{0}, "COFF symbols");
    for (const auto& section : image.sections()) {
        const auto* raw = reinterpret_cast<const char*>(section.Name);
        const std::string name(raw, strnlen(raw, IMAGE_SIZEOF_SHORT_NAME));
        check(!name.starts_with(".debug") && !name.starts_with("/"), "keeps the section " + name);
    }
}

// A DLL that comes with Windows is in the system folder; one that a program
// must carry beside it (the C++ runtime, a threads library) is not.
void importsOnlySystemDlls(const Program& program)
{
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    check(length > 0 && length < MAX_PATH, "no system folder");
    const auto names = importedDlls(PeImage(program));
    check(!names.empty(), "imports nothing, which no Windows program does");
    for (const auto& name : names) {
        const std::wstring path = std::wstring(system, length) + L"\\" + toUtf16(name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            fail("imports " + name + ", which is not a system DLL");
    }
}

// Loaded at a random address (which takes the relocations to move it),
// anywhere in the 64-bit space, and never running code from data pages.
void addressSpaceHardened(const Program& program)
{
    const PeImage image(program);
    const WORD flags = image.nt().OptionalHeader.DllCharacteristics;
    const std::pair<WORD, const char*> needed[] = {
        {IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE, "DYNAMIC_BASE"},
        {IMAGE_DLLCHARACTERISTICS_NX_COMPAT, "NX_COMPAT"},
        {IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA"},
    };
    for (const auto& [flag, name] : needed)
        check((flags & flag) != 0, std::string("no ") + name + " in DllCharacteristics");
    check((image.nt().FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED) == 0, "its relocations are stripped");
    check(image.nt().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size > 0,
          "no base relocations to move it by");
}

// The checksum in the header is the one Windows computes from the bytes, so
// nothing but the bytes went into it.
void checksumMatches(const Program& program)
{
    std::vector<char> bytes = PeImage(program).bytes();
    DWORD inHeader = 0;
    DWORD computed = 0;
    check(CheckSumMappedFile(bytes.data(), static_cast<DWORD>(bytes.size()), &inHeader, &computed) != nullptr,
          "CheckSumMappedFile failed");
    checkEqual(inHeader, computed, "checksum");
}

// The stack protector's handler, which the C runtime has only when a
// function calls it, and which a program built without the protector lacks.
void stackProtected(const Program& program)
{
    const PeImage image(program);
    const std::string_view handler = "*** stack smashing detected ***";
    const std::string_view bytes(image.bytes().data(), image.bytes().size());
    check(bytes.find(handler) != std::string_view::npos, "no stack protector linked in");
}

// The per-monitor DPI functions came with Windows 10 1607. Linked, they
// would keep the program from loading on any system before it, where it
// falls back to the system DPI instead; so it looks them up when it runs.
void loadsBeforeWindows10Version1607(const Program& program)
{
    const auto names = importedFunctions(PeImage(program));
    check(!names.empty(), "imports no function by name");
    for (const char* newer : {"AdjustWindowRectExForDpi", "GetDpiForWindow", "GetDpiForSystem",
                              "SetProcessDpiAwarenessContext", "SystemParametersInfoForDpi"}) {
        for (const auto& name : names)
            check(name != newer, "imports " + name + ", which Windows has only since 10 1607");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i)
        programs.push_back({std::filesystem::path(argv[i]).filename().string(), toUtf16(argv[i])});
    std::vector<tests::windows::Case> cases;
    if (programs.empty())
        cases.push_back({"programs to check", [] { fail("usage: test_shipped_programs PROGRAM.exe..."); }});
    const std::vector<std::pair<std::string, void (*)(const Program&)>> checks = {
        {"version strings", versionStrings},
        {"fixed version", fixedVersion},
        {"icon", hasIcon},
        {"imports only system DLLs", importsOnlySystemDlls},
        {"loads before Windows 10 1607", loadsBeforeWindows10Version1607},
        {"stripped", stripped},
        {"address space hardened", addressSpaceHardened},
        {"checksum matches", checksumMatches},
        {"stack protected", stackProtected},
    };
    for (const auto& [what, run] : checks) {
        for (const Program& program : programs)
            cases.push_back({what + " of " + program.name, [program, run] { run(program); }});
    }
    return tests::windows::runCases("shipped programs", cases);
}
