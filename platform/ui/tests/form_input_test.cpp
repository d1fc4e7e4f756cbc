// Forms as a user drives them: clicks on a sheet's tabs and its scroll arrows, a row of a drop-down
// list clicked, the caption's "ok" and the close box; and what the user sees of labels and edits at
// the densities of the handhelds.
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/screen.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Finds the Qt widget behind a ui::Window by comparing the window's address with the one kept in
// the widget's "veltraWindow" property. Top-level widgets are added to their own list of children
// because findChildren leaves out the widget it is called on. Returns null when no widget carries
// the address, so callers that go on to use the result depend on the window having been created.
QWidget* Widget(const ui::Window& w) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all << top;
        for (QWidget* c : all)
            if (c->property("veltraWindow").value<quintptr>() == reinterpret_cast<quintptr>(&w))
                return c;
    }
    return nullptr;
}

// Returns the first button that is not hidden within the form and has exactly this text. The
// comparison respects case, which keeps the caption's "ok" apart from a button labelled "OK". Null
// means there is no such button, and one test uses that as its answer.
QPushButton* ButtonWithText(QWidget* form, const QString& text) {
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->isVisibleTo(form) && b->text() == text)
            return b;
    return nullptr;
}

// A page without controls, 156 by 100 dialog units; its caption is the name the sheet puts on the
// tab.
ui::DialogTemplate Page(const std::wstring& caption) {
    ui::DialogTemplate t;
    t.caption = caption;
    t.rect = ui::Rect{0, 0, 156, 100};
    return t;
}

TEST(FormInput, every_page_of_a_ten_page_sheet_opens_by_a_click_on_its_tab) {
    // Declared before the sheet, so the pages are destroyed after it. The unique_ptr keeps a page
    // at one address while the vector grows, which matters because the sheet is given references.
    std::vector<std::unique_ptr<ui::PropertyPage>> pages;
    ui::PropertySheet sheet(L"Options");
    for (const wchar_t* name : {L"Units", L"Display", L"Logging", L"Averaging", L"Antenna", L"Sound", L"Keyboard",
                                L"Language", L"Storage", L"Advanced"}) {
        pages.push_back(std::make_unique<ui::PropertyPage>(Page(name)));
        sheet.AddPage(*pages.back());
    }
    std::vector<int> shown;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        QWidget* host = Widget(d);
        // An ASSERT inside a hook leaves only the lambda, not the test; DoModal then returns and
        // the checks after it still run.
        ASSERT_NE(host, nullptr);
        QTabBar* tabs = host->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 10);
        EXPECT_GT(tabs->height(), 0);
        // Ten tabs are wider than the screen can be expected to hold, so the bar has to end inside
        // the form and scroll rather than run past its edge.
        EXPECT_LE(tabs->geometry().right(), host->width());
        // The arrow is clicked at most 20 times for a tab, so a bar that fails to scroll ends in a
        // failed comparison and not in an endless loop.
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab out of view is brought in by the right scroll arrow, as a user does.
            for (int clicks = 0; clicks < 20 && !tabs->rect().contains(tabs->tabRect(i)); ++clicks) {
                QToolButton* arrow = nullptr;
                // The arrows are tool buttons inside the tab bar, told apart by their direction; a
                // hidden one does not count, since a user could not click it.
                for (QToolButton* b : tabs->findChildren<QToolButton*>())
                    if (b->isVisible() && b->arrowType() == Qt::RightArrow)
                        arrow = b;
                ASSERT_NE(arrow, nullptr) << "tab " << i << " is out of view and there is no arrow";
                QTest::mouseClick(arrow, Qt::LeftButton);
            }
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            // Read straight after the click, so the list holds the page each tab opened, in order.
            // A click that changed nothing would repeat the previous index.
            shown.push_back(sheet.GetActiveIndex());
        }
        d.PressButton(ui::IdCancel);
    });
    sheet.DoModal();
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Reads the selection when the list closes, as the program's forms do.
class DirectionDialog : public ui::Dialog {
public:
    DirectionDialog() : Dialog(300) {}
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // The selection is read inside the notification itself. If the list reported its closing
        // before taking over the clicked row, the old row would be recorded here.
        OnNotify(1006, ui::Notify::CloseUp, [this] { atCloseUp.push_back(ItemAs<ui::ComboBox>(1006)->GetCurSel()); });
        return true;
    }
    std::vector<int> atCloseUp;
};

TEST(FormInput, a_drop_down_row_clicked_is_the_selection_when_the_list_closes) {
    ui_test::UseSampleResources();
    DirectionDialog dlg;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        auto* combo = qobject_cast<QComboBox*>(Widget(*d.Item(1006)));
        ASSERT_NE(combo, nullptr);
        // Row 0 comes second so that the two picks differ: a selection that lags behind the
        // closing would show up as a wrong number in the list.
        for (int row : {1, 0}) {
            QTest::mouseClick(combo, Qt::LeftButton);
            QAbstractItemView* list = combo->view();
            ASSERT_TRUE(list->isVisible());
            // The rectangle is in the coordinates of the list's viewport, which is why the mouse
            // events below go to the viewport and not to the list.
            QRect r = list->visualRect(list->model()->index(row, 0));
            // The user points at the row, then taps it (a release right after the list opened is
            // the opening tap's own).
            QTest::mouseMove(list->viewport(), r.center());
            // The extra 50 ms put the tap clearly beyond the double-click interval, inside which
            // Qt could still count the release as part of opening the list.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            ui::ProcessEvents();
        }
        d.PressButton(ui::IdCancel);
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.atCloseUp, (std::vector<int>{1, 0}));
}

// The settings form with one value to keep or drop; `removeOk` clears the caption's "ok".
class TimeDialog : public ui::Dialog {
public:
    explicit TimeDialog(bool removeOk) : Dialog(300), removeOk_(removeOk) {}
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // The caption's "ok" decides what the close box means: with it the box acts as OK, without
        // it as Cancel.
        if (removeOk_)
            RemoveTitleOk();
        return true;
    }
    void DoDataExchange(ui::DataExchange& dx) override { ui::DdxText(dx, 1001, timeOnPoint); }
    int timeOnPoint = 5;

private:
    bool removeOk_;
};

TEST(FormInput, the_caption_ok_and_the_close_box_end_the_form_as_on_the_handheld) {
    ui_test::UseSampleResources();
    // One way of ending the form with what must follow from it: the result of DoModal and the
    // value left in timeOnPoint, 77 if the edit was taken and 5 if it was dropped.
    struct Case {
        const char* way;
        bool removeOk;
        std::function<void(ui::Dialog&)> act;
        int result;
        int value;
    };
    const std::vector<Case> cases = {
        {"caption ok clicked", false,
         [](ui::Dialog& d) {
             QPushButton* ok = ButtonWithText(Widget(d), "ok");
             ASSERT_NE(ok, nullptr);
             QTest::mouseClick(ok, Qt::LeftButton);
         },
         ui::IdOk, 77},
        {"close box with the caption's ok", false, [](ui::Dialog& d) { Widget(d)->close(); }, ui::IdOk, 77},
        {"close box without it", true, [](ui::Dialog& d) { Widget(d)->close(); }, ui::IdCancel, 5},
        {"Cancel button", false,
         [](ui::Dialog& d) { QTest::mouseClick(ButtonWithText(Widget(d), "Cancel"), Qt::LeftButton); }, ui::IdCancel,
         5},
        {"Escape", false, [](ui::Dialog& d) { QTest::keyClick(Widget(d), Qt::Key_Escape); }, ui::IdCancel, 5},
    };
    for (const Case& c : cases) {
        TimeDialog dlg(c.removeOk);
        bool okShown = false;
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            QWidget* host = Widget(d);
            // Looked up before the form is ended, while its buttons are still there to be found.
            okShown = ButtonWithText(host, "ok") != nullptr;
            // Differs from the starting 5, so the member shows afterwards whether the form was
            // read.
            d.Item(1001)->SetText(L"77");
            c.act(d);
            EXPECT_TRUE(d.IsEnded()) << c.way;
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.way;
        EXPECT_EQ(dlg.timeOnPoint, c.value) << c.way;
        EXPECT_EQ(okShown, !c.removeOk) << c.way;
    }
}

TEST(FormInput, a_soft_key_ok_stands_for_the_caption_ok) {
    ui_test::UseSampleResources();
    ui::Dialog dlg(285);
    // Stays -1 if the hook never runs, which cannot be mistaken for a count of no buttons.
    int okButtons = -1;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        d.SetSoftKeys(188); // "OK" and "Cancel"
        okButtons = 0;
        // Each comparison adds 0 or 1. Case is ignored here so that a caption "ok" would be
        // counted too and raise the result to 3.
        for (QPushButton* b : Widget(d)->findChildren<QPushButton*>())
            okButtons += b->isVisibleTo(Widget(d)) && b->text().compare("ok", Qt::CaseInsensitive) == 0;
        QTest::mouseClick(ButtonWithText(Widget(d), "Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IdCancel);
    EXPECT_EQ(okButtons, 2); // the template's OK button and the soft key, no caption bar
}

// A tap right of a short text, still on the control, checks it as on the handheld.
TEST(FormInput, a_check_box_or_radio_button_takes_a_tap_anywhere_on_it) {
    ui_test::UseSampleResources();
    ui::Dialog dlg(300);
    std::vector<int> checked;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        for (int id : {1003, 1005}) {
            auto* button = qobject_cast<QAbstractButton*>(Widget(*d.Item(id)));
            ASSERT_NE(button, nullptr);
            const QFontMetrics m(button->font());
            // Makes sure the tap below lands on empty space: the text plus a mark about one font
            // height wide must end more than 4 pixels before the right edge. Otherwise the tap
            // could hit the text and prove nothing.
            ASSERT_LT(m.horizontalAdvance(button->text()) + m.height(), button->width() - 4) << id;
            // Two pixels in from the right edge, at half height.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 2, button->height() / 2));
            if (button->isChecked())
                checked.push_back(id);
        }
        d.PressButton(ui::IdCancel);
    });
    dlg.DoModal();
    EXPECT_EQ(checked, (std::vector<int>{1003, 1005}));
}

TEST(FormInput, labels_and_check_boxes_show_their_whole_text_and_edits_their_beginning_at_every_density) {
    ui_test::UseSampleResources();
    // The pixel size stays 480 by 640 while the density doubles from 96 to 192, so the same text
    // needs more of the same screen. The density is set before the form is created, as its layout
    // is worked out from it.
    for (int dpi : {96, 128, 192}) {
        ui::SetScreen(ui::ScreenMetrics{480, 640, dpi, dpi});
        ui::Dialog dlg(300);
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            QWidget* host = Widget(d);
            d.Item(1003)->SetText(L"Store FIXED and FLOAT positions only");
            d.Item(1000)->SetText(L"47.1443937222222 and a long tail");
            for (QWidget* w : host->findChildren<QWidget*>()) {
                // Measured with the widget's own font, because a control may use another one than
                // the form.
                const QFontMetrics m(w->font());
                if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
                    // A label narrower than its text would cut off the end.
                    EXPECT_GE(l->width(), m.horizontalAdvance(l->text())) << dpi << " dpi: " << l->text().toStdString();
                }
                if (auto* c = qobject_cast<QCheckBox*>(w)) {
                    // Its lines fit beside the mark, and below each other.
                    const QStringList lines = c->text().split('\n');
                    for (const QString& line : lines)
                        EXPECT_GE(c->width(), m.horizontalAdvance(line) + m.height())
                            << dpi << " dpi: " << line.toStdString();
                    EXPECT_GE(c->height(), lines.size() * m.lineSpacing()) << dpi << " dpi";
                    EXPECT_LE(c->geometry().right(), host->width()) << dpi << " dpi";
                }
            }
            // Whatever line breaks the widget uses to fit the text, the program reads back the
            // string it set.
            EXPECT_EQ(d.Item(1003)->GetText(), L"Store FIXED and FLOAT positions only");
            auto* edit = qobject_cast<QLineEdit*>(Widget(*d.Item(1000)));
            ASSERT_NE(edit, nullptr);
            // A cursor at 0 keeps the start of a long text in view; left at the end, it would
            // scroll the edit to the tail.
            EXPECT_EQ(edit->cursorPosition(), 0) << dpi << " dpi";
            d.PressButton(ui::IdCancel);
        });
        dlg.DoModal();
    }
    // The screen metrics are shared by the whole program, so the defaults are put back for the
    // tests that follow.
    ui::SetScreen(ui::ScreenMetrics{});
}

} // namespace
