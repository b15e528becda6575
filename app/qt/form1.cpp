#include "app/qt/form1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "app/form_layout.h"
#include "app/qt/line_edit_field.h"
#include "platform/linux/qt_text.h"

namespace app::qt {
namespace {

using platform::toQString;

// Qt's device-independent pixels are 96 per inch; high-DPI scaling does the rest.
constexpr int kLogicalDpi = 96;

// A box holds text of any length: a cut text would be converted and written
// as if it were what the operator or the runtime gave. Alt with a key is the
// platform's accelerator; the window defines none, so it types nothing.
class TextBox : public QLineEdit {
public:
    explicit TextBox(QWidget* parent) : QLineEdit(parent) { setMaxLength(std::numeric_limits<int>::max()); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers held = event->modifiers();
        if (held.testFlag(Qt::AltModifier) && !held.testFlag(Qt::ControlModifier) && !event->text().isEmpty()) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// Return and keypad Enter press the focused button, as Space does: the
// platform's convention for a push button that has the focus. It is never a
// default button, so neither key presses it from a box.
class CommandButton : public QPushButton {
public:
    CommandButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
    {
        setAutoDefault(false);
        setDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A top-level window without a class of its own is a "filler" to screen
// readers; the form is the application's window.
QAccessibleInterface* accessibleForm(const QString& className, QObject* object)
{
    if (className == QLatin1String(Form1::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

// Once for the program: the toolkit keeps every factory it is given, and
// asks each in turn.
void installAccessibleForm()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&accessibleForm); });
}

// Typing replaces the whole text, and a long value still shows its beginning.
void selectWholeText(QLineEdit* edit)
{
    const auto length = static_cast<int>(edit->text().size());
    edit->setSelection(length, -length);
}

// What the operator does with the keyboard, the mouse or a touch screen.
bool isOperatorInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: return true;
    default: return false;
    }
}

// While it lives, the application's events pass here first, and the
// operator's input goes no further.
class InputDrop : public QObject {
public:
    InputDrop() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputDrop(const InputDrop&) = delete;
    InputDrop& operator=(const InputDrop&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return isOperatorInput(*event); }
};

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
    case ControlKind::TextBox: return new TextBox(parent);
    case ControlKind::Button: return new CommandButton(toQString(entry.caption), parent);
    }
    return nullptr;
}

}  // namespace

Form1::Form1(automation::ActiveObjectLookup& lookup, Dialogs& dialogs, automation::NumberFormat format,
             platform::SystemLog& log)
    : dialogs_(dialogs), panel_(lookup, *this, std::move(format), log)
{
    installAccessibleForm();
    setObjectName(toQString(kFormName));
    setWindowTitle(toQString(kApplicationTitle));
    setAccessibleName(toQString(kApplicationTitle));
    QFont controlFont = font();
    controlFont.setPointSize(kFontPoints);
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
            panel_.addTextField(entry.name, std::make_unique<LineEditField>(edit));
        }
        if (auto* button = qobject_cast<QPushButton*>(control))
            connect(button, &QPushButton::clicked, this, &Form1::Command1_Click);
        if (entry.focusOrder && previous)
            setTabOrder(previous, control);
        if (entry.focusOrder)
            previous = control;
        if (&entry == &firstFocus())
            control->setFocus();
    }
}

void Form1::Load() { panel_.Load(); }

void Form1::Command1_Click()
{
    try {
        panel_.Command1_Click();
    } catch (const ProgramEnd& end) {
        emit ended(exitStatus(end.exitCode));
    }
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(shown_, true))
        return;
    if (auto* first = findChild<QLineEdit*>(toQString(firstFocus().name)))
        selectWholeText(first);
}

// A close asked for during a round stays open until the round has ended;
// the panel then ends the program.
void Form1::closeEvent(QCloseEvent* event)
{
    if (panel_.Unload())
        event->accept();
    else
        event->ignore();
}

// Once the window is on screen a message sits over it; before, it has no owner.
QWidget* Form1::dialogOwner() { return isVisible() ? this : nullptr; }

void Form1::showInformation(std::string_view text)
{
    dialogs_.information(dialogOwner(), toQString(kApplicationTitle), toQString(text));
}

void Form1::showError(const std::string& text)
{
    dialogs_.error(dialogOwner(), toQString(kApplicationTitle), toQString(text));
}

// The calls block this thread: the cursor must be on the screen before the
// first one starts.
void Form1::busyBegins() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

// While the calls blocked the thread, the display kept what the operator did
// for the window. A sync with the display server takes in all of it, and
// with the input dropped, the rest (a paint, a close, which the panel keeps
// for the round's end) is handled as usual.
void Form1::busyEnds() noexcept
{
    {
        const InputDrop drop;
        QGuiApplication::sync();
    }
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace app::qt
