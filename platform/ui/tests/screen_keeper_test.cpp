// The program's screen: pop-ups kept inside the main window, the device's file dialog kept inside
// the device root, and a readable disabled soft key.
#include "platform/files/tests/temp_root.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class Frameless : public ui::Document {};

// Brings the application up to a visible main window, which each test then uses as the program's
// screen. The sample resources hold a menu and a string under 164, the id given to the document
// template, so they are set before the shell command opens the window.
struct Program {
    ui::Application app{L"Veltra Field"};
    Program() {
        ui_test::UseSampleResources();
        ui::KeepPopupsOnProgramScreen();
        app.SetDocumentTemplate(std::make_unique<ui::SingleDocTemplate>(
            164, [] { return std::make_unique<Frameless>(); }, [] { return std::make_unique<ui::MainFrame>(); },
            [] { return std::make_unique<ui::View>(); }));
        EXPECT_TRUE(app.ProcessShellCommand(ui::CommandLine{}));
        app.GetMainWindow()->ShowNormal();
    }
    // Dialogs, menus and other pop-ups have a window type of their own, so the comparison with
    // Qt::Window passes over them. Gives null when no such window is visible.
    QWidget* Window() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Window)
                return top;
        return nullptr;
    }
};

// WCAG relative luminance of an sRGB colour.
double Luminance(QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

TEST(ProgramScreen, menus_and_message_boxes_opened_near_an_edge_stay_inside_the_window) {
    Program p;
    QWidget* window = p.Window();
    ASSERT_NE(window, nullptr);
    // Global coordinates of the area inside the window frame, to be comparable with the
    // frameGeometry of the pop-ups.
    const QRect screen(window->mapToGlobal(QPoint(0, 0)), window->size());

    QMenu menu;
    for (int i = 0; i < 14; ++i)
        menu.addAction(QString("Item %1").arg(i));
    menu.popup(screen.bottomRight() - QPoint(10, 10)); // where a submenu of the right soft key opens
    EXPECT_TRUE(screen.contains(menu.frameGeometry()))
        << "menu at " << menu.frameGeometry().x() << "," << menu.frameGeometry().y();
    menu.close();

    QMessageBox box(QMessageBox::Warning, "Veltra Field", "Cannot connect GPS", QMessageBox::Ok);
    // Places the box off the window in both directions: above the top edge, and too close to the
    // right edge for its width.
    box.move(screen.right() - 40, screen.top() - 100); // Qt centres a box without parent on the host screen
    box.show();
    EXPECT_TRUE(screen.contains(box.frameGeometry()));
    box.close();

    // A box of the program takes its size as it shows, after it was placed: it is kept inside with
    // its final size.
    QRect shown;
    // Armed before the message box opens, because ui::MessageBox returns only after the box is
    // closed. The lambda runs from the box's own event loop, measures it and clicks OK.
    QTimer::singleShot(100, [&] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        ui::ProcessEvents();
        shown = open->frameGeometry();
        open->button(QMessageBox::Ok)->click();
    });
    ui::MessageBox(L"Cannot open file:\n\\My Documents\\Brenlow\\a job with a rather long name of its own.csv",
                   ui::MbOk | ui::MbIconWarning);
    // A null rectangle is contained in nothing, so this also fails if the lambda never got to
    // measure the box.
    EXPECT_TRUE(screen.contains(shown)) << "box at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
}

TEST(ProgramScreen, a_disabled_soft_key_keeps_three_to_one_contrast) {
    Program p;
    ui::SoftKeyBar& keys = p.app.GetMainWindow()->SoftKeys();
    keys.SetKey(ui::SoftKey::Left, 4242, L"Log"); // no handler: disabled
    p.app.GetMainWindow()->UpdateCommandUI();
    ASSERT_FALSE(keys.KeyEnabled(ui::SoftKey::Left));
    QPushButton* key = nullptr;
    for (QPushButton* b : p.Window()->findChildren<QPushButton*>())
        if (b->text() == "Log")
            key = b;
    ASSERT_NE(key, nullptr);
    ASSERT_FALSE(key->isEnabled());
    const QImage image = key->grab().toImage();
    // A pixel just inside the corner stands for the key's background, away from the label.
    const QColor background = image.pixelColor(1, 1);
    // Starts at the luminance of white, the highest possible. Smoothed text has many in-between
    // shades, so its darkest pixel is taken as the text colour.
    double darkest = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, Luminance(image.pixelColor(x, y)));
    // The WCAG contrast ratio, lighter over darker, each raised by 0.05. On white, a darkest
    // luminance of 0.30 gives 1.05 / 0.35 = 3.0, just enough.
    EXPECT_GE((Luminance(background) + 0.05) / (darkest + 0.05), 3.0);
}

class DeviceFileDialog : public files::testing::TempRoot {};

// Runs `look` on the open file dialog once it shows, then lets `finish` end it.
void WithOpenDialog(const std::function<void(QWidget&)>& look) {
    // The callback is copied into the timer's lambda, since this function returns before the timer
    // fires. The caller opens the modal dialog next, and its event loop runs the callback.
    QTimer::singleShot(100, [look] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        look(*dialog);
    });
}

void PressOk(QWidget& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

TEST_F(DeviceFileDialog, starts_in_my_documents_shows_device_paths_and_never_leaves_the_root) {
    std::filesystem::create_directories(Host("My Documents/Jobs"));
    WriteHost("My Documents/Jobs/site.csv", "x");
    std::wstring chosen;
    std::vector<QString> folders;
    // Starts true so that the later check for false also proves that the callback ran.
    bool upAtRoot = true;
    WithOpenDialog([&](QWidget& dialog) {
        auto* folder = dialog.findChild<QLabel*>("folder");
        auto* up = dialog.findChild<QPushButton*>("up");
        ASSERT_TRUE(folder && up);
        folders.push_back(folder->text());
        up->click();
        folders.push_back(folder->text());
        upAtRoot = up->isEnabled(); // nothing above the device root
        dialog.findChild<QLineEdit*>("name")->setText("nothing.csv");
        // The dialog is known here only as a QWidget, so its reject slot is called by name.
        QMetaObject::invokeMethod(&dialog, "reject");
    });
    EXPECT_FALSE(ui::ChooseFile(false, L"Open", L"Survey Files (*.csv)|*.csv||", L"csv", L"", chosen));
    // With an empty start folder the dialog opens in My Documents, and one step up reaches the
    // device root, shown as a single backslash.
    EXPECT_EQ(folders, (std::vector<QString>{"\\My Documents", "\\"}));
    EXPECT_FALSE(upAtRoot);

    WithOpenDialog([&](QWidget& dialog) {
        // The start folder was passed with a trailing backslash, which the label leaves out.
        EXPECT_EQ(dialog.findChild<QLabel*>("folder")->text(), "\\My Documents\\Jobs");
        dialog.findChild<QLineEdit*>("name")->setText("site.csv");
        PressOk(dialog);
    });
    ASSERT_TRUE(
        ui::ChooseFile(false, L"Open", L"Survey Files (*.csv)|*.csv||", L"csv", L"\\My Documents\\Jobs\\", chosen));
    EXPECT_EQ(chosen, L"\\My Documents\\Jobs\\site.csv");

    WithOpenDialog([&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("name")->setText("new job");
        PressOk(dialog);
    });
    // When saving, the name need not belong to an existing file, and the default extension is
    // added: "new job" becomes "new job.csv".
    ASSERT_TRUE(ui::ChooseFile(true, L"Save", L"Survey Files (*.csv)|*.csv||", L"csv", L"", chosen));
    EXPECT_EQ(chosen, L"\\My Documents\\new job.csv");
}

} // namespace
