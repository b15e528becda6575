#include "app/qt/form1.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "app/failure_report.h"
#include "app/form_layout.h"
#include "exchange/variable_exchange.h"
#include "platform/linux/qt_text.h"

namespace app {
namespace {

using platform::toQString;

// Qt's device-independent pixels are 96 per inch; high-DPI scaling does the rest.
constexpr int kLogicalDpi = 96;
// The geometry was laid out for the classic 8-point dialog font; at the
// desktop's usual 9 or 10 points "VAR00001 (Child)" no longer fits its label.
constexpr qreal kFontPoints = 8;

QRect geometryOf(const ControlSpec& entry)
{
    const PixelRect place = pixelRect(entry, kLogicalDpi);
    return {place.left, place.top, place.width, place.height};
}

QWidget* makeControl(const ControlSpec& entry, QWidget* parent)
{
    switch (entry.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(toQString(entry.caption), parent);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::TextBox: return new QLineEdit(parent);
    case ControlKind::Button: {
        auto* button = new QPushButton(toQString(entry.caption), parent);
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    }
    return nullptr;
}

}  // namespace

Form1::Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format)
    : dialogs_(dialogs), format_(std::move(format)), link_(lookup, *this, format_)
{
    setObjectName(toQString(kFormName));
    setWindowTitle(toQString(kApplicationTitle));
    QFont controlFont = font();
    controlFont.setPointSizeF(kFontPoints);
    setFont(controlFont);
    const PixelSize client = clientSize(kLogicalDpi);
    resize(client.width, client.height);
    createControls();
}

void Form1::createControls()
{
    QLabel* pendingLabel = nullptr;
    QWidget* previous = nullptr;
    for (const ControlSpec& entry : kControls) {
        QWidget* control = makeControl(entry, this);
        control->setObjectName(toQString(entry.name));
        control->setGeometry(geometryOf(entry));
        control->setFocusPolicy(entry.focusOrder ? Qt::StrongFocus : Qt::NoFocus);
        if (auto* label = qobject_cast<QLabel*>(control))
            pendingLabel = label;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            if (pendingLabel)
                pendingLabel->setBuddy(edit);
            pendingLabel = nullptr;
            fields_.emplace(std::string(entry.name), LineEditField(edit));
        }
        if (auto* button = qobject_cast<QPushButton*>(control))
            connect(button, &QPushButton::clicked, this, &Form1::onCommand1Clicked);
        if (entry.focusOrder && previous)
            setTabOrder(previous, control);
        if (entry.focusOrder)
            previous = control;
        if (&entry == &firstFocus())
            control->setFocus();
    }
}

void Form1::Load()
{
    underFailurePolicy(
        [this] {
            link_.Attach();
            exchange::ReadAll(link_, *this, format_);
        },
        errorBox());
}

void Form1::onCommand1Clicked()
{
    try {
        Command1_Click();
    } catch (const ProgramEnd& end) {
        emit ended(exitStatus(end.exitCode));
    }
}

void Form1::Command1_Click()
{
    underFailurePolicy([this] { exchange::WriteAll(link_, *this, format_); },
                       errorBox());
}

void Form1::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

void Form1::Unload() { link_.Release(); }

ErrorBox Form1::errorBox()
{
    return [this](const std::string& text) { dialogs_.error(toQString(kApplicationTitle), toQString(text)); };
}

void Form1::showInformation(std::string_view text) { dialogs_.information(toQString(kApplicationTitle), toQString(text)); }

void Form1::raiseProgramEnd(ExitCode exitCode) { throw ProgramEnd{exitCode}; }

exchange::TextField& Form1::field(std::string_view name) { return fields_.find(name)->second; }

}  // namespace app
