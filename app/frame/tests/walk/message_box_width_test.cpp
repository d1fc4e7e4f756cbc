// A long message on the X window system, whose screen is wider than the handheld's: the box keeps
// to the program's 480-pixel screen and wraps its text, all of it shown.
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The message box call blocks until it is answered, so a timer started beforehand finds the box
// from within that wait, measures it and clicks its button; the checks then run on the recorded
// values.
TEST(MessageBoxWidth, a_long_message_wraps_to_the_program_screen) {
    ui::KeepPopupsOnProgramScreen();
    const std::wstring text = L"The settings in \\My Documents\\Brenlow\\Veltra Field settings of the survey crew.reg "
                              L"could not be read.\nThe defaults are used, and changes will not be saved.";
    QRect shown;
    int labelHeight = 0, labelNeeds = 0;
    QString labelText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until the box is on screen its geometry means nothing, so the next tick tries again.
        if (!box || !box->isVisible())
            return;
        // Stopped before events are processed, or another tick could re-enter this handler during
        // the measurement.
        poll.stop();
        QApplication::processEvents();
        // The frame counts too: title bar and borders must also fit the screen.
        shown = box->frameGeometry();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            labelText = label->text();
            labelHeight = label->height();
            labelNeeds = label->heightForWidth(label->width());
        }
        box->buttons().value(0)->click();
    });
    poll.start(20);
    ui::MessageBox(text, ui::MbOk | ui::MbIconWarning);
    const QRect screen(0, 0, ui::Screen().width, ui::Screen().height);
    EXPECT_TRUE(screen.contains(shown)) << "box at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
    // Without a label this text stays empty and fails here, though the heights, 0 and 0, would
    // pass below.
    EXPECT_EQ(labelText.toStdWString(), text);
    EXPECT_GE(labelHeight, labelNeeds) << "the wrapped text is cut at the bottom";
}

} // namespace
