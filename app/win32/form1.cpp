#include "app/win32/form1.h"

#include <stdexcept>
#include <system_error>

#include "app/form_layout.h"
#include "app/win32/failure_box.h"
#include "app/win32/form1_window.h"
#include "automation/com/text.h"
#include "exchange/variable_exchange.h"

namespace app::win32 {

using automation::com::toUtf16;

Form1::Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format)
    : dialogs_(dialogs), format_(std::move(format)), link_(lookup, *this, format_)
{
    registerForm1Class(&Form1::windowProc);
    // The window binds itself to this object in WM_NCCREATE and takes its
    // handle into window_ there, before WM_CREATE needs it.
    const HWND created = ::CreateWindowExW(kForm1ExStyle, kForm1ClassName, toUtf16(kApplicationTitle).c_str(),
                                           kForm1Style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                           CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (createError_)
        std::rethrow_exception(createError_);
    if (!created)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "the window could not be created");
}

// A window destroyed with its object is no event of the program's: unbound
// first, it posts no exit code.
Form1::~Form1()
{
    if (window_)
        ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void Form1::Load()
{
    underFailurePolicy(
        [this] {
            link_.Attach();
            exchange::ReadAll(link_, *this, format_);
        },
        [this](std::exception_ptr error) { reportFailure(dialogs_, dialogOwner(), error); });
}

void Form1::show(int showCommand)
{
    ::ShowWindow(window(), showCommand);
    ::UpdateWindow(window());
    ::SetFocus(control("Text1"));
}

HWND Form1::control(std::string_view name) const
{
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

void Form1::Command1_Click()
{
    try {
        underFailurePolicy([this] { exchange::WriteAll(link_, *this, format_); },
                           [this](std::exception_ptr error) { reportFailure(dialogs_, dialogOwner(), error); });
    } catch (const ProgramEnd& ending) {
        end(ending.exitCode);
    }
}

void Form1::Unload() { link_.Release(); }

void Form1::end(int exitCode) noexcept
{
    pendingExitCode_ = exitCode;
    if (window_)
        ::DestroyWindow(window_.get());
}

// A message before the window is on screen has no owner to disable.
HWND Form1::dialogOwner() const { return ::IsWindowVisible(window()) ? window() : nullptr; }

void Form1::showInformation(std::string_view text)
{
    dialogs_.information(dialogOwner(), toUtf16(kApplicationTitle), toUtf16(text));
}

void Form1::endProgram(int exitCode) { throw ProgramEnd{exitCode}; }

exchange::TextField& Form1::field(std::string_view name)
{
    const auto found = fields_.find(name);
    if (found == fields_.end())
        throw std::logic_error("no text box named " + std::string(name));
    return found->second;
}

}  // namespace app::win32
