/*
 * Turns a set of flags into a modal Qt message box and the clicked button back into an answer id.
 * MessageBox fills in the shared caption when none is given, then lets an installed hook answer
 * before any widget is made. Otherwise ButtonsOf and QtButton map the flags to Qt's buttons, and
 * after the run the same list maps the clicked button back. DefaultAnswer serves the hook path,
 * the preselected button and a box closed without a known button.
 */
#include "platform/ui/message_box.h"

#include "platform/ui/modal_hooks.h"
#include "platform/ui/qt_private.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace ui {

namespace {

std::wstring& Caption() {
    static std::wstring caption;
    return caption;
}

// The order matters: DefaultAnswer uses the default-button flag as an index into this list. An
// unknown button value gives a single OK.
std::vector<int> ButtonsOf(unsigned flags) {
    switch (flags & MbButtonMask) {
    case MbOkCancel:
        return {IdOk, IdCancel};
    case MbAbortRetryIgnore:
        return {IdAbort, IdRetry, IdIgnore};
    case MbYesNoCancel:
        return {IdYes, IdNo, IdCancel};
    case MbYesNo:
        return {IdYes, IdNo};
    case MbRetryCancel:
        return {IdRetry, IdCancel};
    default:
        return {IdOk};
    }
}

QMessageBox::StandardButton QtButton(int answer) {
    switch (answer) {
    case IdOk:
        return QMessageBox::Ok;
    case IdCancel:
        return QMessageBox::Cancel;
    case IdAbort:
        return QMessageBox::Abort;
    case IdRetry:
        return QMessageBox::Retry;
    case IdIgnore:
        return QMessageBox::Ignore;
    case IdYes:
        return QMessageBox::Yes;
    case IdNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

// Qt makes a box as wide as half the host's screen, up to 500 pixels, before it wraps its text:
// wider than the handheld's screen. Each time Qt has sized it (as it shows, and after every layout
// request), a box too wide for the program's screen wraps its text to that width.
class ScreenWideMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Qt handles the event first, so that FitToScreen sees the size Qt has just chosen and can
    // correct it.
    bool event(QEvent* event) override {
        const bool result = QMessageBox::event(event);
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            FitToScreen();
        return result;
    }

private:
    void FitToScreen() {
        // The limit is for the inside of the window, so the frame's width comes off: a 240-pixel
        // screen and 4 pixels of frame leave 236.
        const int limit = detail::ProgramScreen().width() - (frameGeometry().width() - width());
        if (!isVisible() || width() <= limit)
            return;
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setWordWrap(true);
        layout()->activate();
        // Wrapped text needs more height at a smaller width, so the height is asked for at the
        // limit. The layout is activated first, or it would still answer for the unwrapped label.
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(limit)
                                                         : layout()->totalMinimumSize().height();
        setFixedSize(limit, height);
        // Qt's own sizing would run again on the request the wrap posted, and undo it.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

} // namespace

// MbYesNo with MbDefButton2 is 0x104: the shift gives index 1, which is IdNo. An index past the
// last button, such as MbDefButton3 on a two-button box, takes the first.
int DefaultAnswer(unsigned flags) {
    std::vector<int> buttons = ButtonsOf(flags);
    std::size_t index = (flags & MbDefMask) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

void SetMessageBoxCaption(const std::wstring& caption) {
    Caption() = caption;
}
const std::wstring& MessageBoxCaption() {
    return Caption();
}

int MessageBox(const std::wstring& text, unsigned flags, const std::wstring& caption) {
    MessageBoxCall call{text, caption.empty() ? Caption() : caption, flags};
    if (const MessageBoxHook& hook = CurrentMessageBoxHook()) {
        // A copy is called, so that the callable stays alive even if it changes the installed hook
        // while it runs.
        MessageBoxHook answerer = hook;
        int answer = answerer(call);
        return answer ? answer : DefaultAnswer(flags);
    }
    ScreenWideMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(detail::Q(call.caption));
    box.setText(detail::Q(text));
    switch (flags & MbIconMask) {
    case MbIconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case MbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case MbIconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    std::vector<int> buttons = ButtonsOf(flags);
    for (int b : buttons)
        box.addButton(QtButton(b));
    box.setDefaultButton(QtButton(DefaultAnswer(flags)));
    // Escape means Cancel, or OK in a box that has only OK. Yes/No and Abort/Retry/Ignore contain
    // no Cancel, so no escape button is set for them.
    int escape = flags & MbButtonMask ? IdCancel : IdOk;
    if (std::find(buttons.begin(), buttons.end(), escape) != buttons.end())
        box.setEscapeButton(QtButton(escape));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Buttons are compared by pointer, so the ids come from our own list and not from Qt's result
    // code. A null clicked button matches none and leads to the default answer.
    for (int b : buttons)
        if (clicked == box.button(QtButton(b)))
            return b;
    return DefaultAnswer(flags);
}

int MessageBoxById(int stringId, unsigned flags, const std::wstring& caption) {
    return MessageBox(LoadString(stringId), flags, caption);
}

} // namespace ui
