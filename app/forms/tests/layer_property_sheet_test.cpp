// The layer property sheet and the add-layer dialog offscreen: the pages by geometry, the display
// pages' rows and what leaving them writes, the label and scale rules, and a new layer's Layer page.
#include <gtest/gtest.h>

#include "app/forms/add_layer_dlg.h"
#include "app/forms/layer_form_ids.h"
#include "app/forms/layer_property_sheet.h"
#include "app/forms/tests/layer_forms_fixture.h"
#include "platform/text/utf8.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/range_controls.h"

#include <functional>

namespace {

// The tests drive real sheets without a user: Run opens a modal sheet over a layer, a hook
// performs the test's steps on its controls and presses a button, and the test then reads the
// layer's fields. Pages write into the layer when they are left or the sheet ends with OK, so most
// results are checked after Run returns. The layer and the map are fresh for each test but keep
// their state between runs within one. Creating a layer and the add-layer dialog need hooks of
// their own.
class LayerSheetTest : public LayerFormsTest {
protected:
    // Runs a sheet over the layer; `steps` act on the open sheet, then it ends with `button`.
    int Run(VectorLayer* layer, const std::function<void(CLayerPropertySheet&)>& steps, int button = ui::IdOk) {
        CLayerPropertySheet sheet(&map_, layer, L"Layer Properties");
        // The hook must exist before DoModal, which does not return until the sheet ends.
        // Comparing addresses keeps the steps off other dialogs shown meanwhile. A failed ASSERT
        // in the steps leaves only their lambda, so the button is still pressed and the sheet
        // still ends.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            if (&shown == &sheet) {
                steps(sheet);
                shown.PressButton(button);
            }
        });
        return sheet.DoModal();
    }
    static std::vector<std::wstring> Tabs(CLayerPropertySheet& sheet) {
        std::vector<std::wstring> tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs.push_back(sheet.GetPage(i)->TabText());
        return tabs;
    }
    // Needs an active page that has the row list, such as Color, Style or Fill, because the
    // pointer is dereferenced unchecked; call Show first.
    static ui::ListView& Rows(CLayerPropertySheet& sheet) {
        return *sheet.GetActivePage()->ItemAs<ui::ListView>(IDC_LAYER_ROWS);
    }
    // Shows the page of that tab text.
    static bool Show(CLayerPropertySheet& sheet, const std::wstring& tab) {
        // Switching through SetActivePage makes the page being left write its choice. The result
        // is false for an unknown tab and also when the switch is refused.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i)->TabText() == tab)
                return sheet.SetActivePage(i);
        return false;
    }

    NamingMap map_;
    FakeLayer layer_{L"\\My Documents\\trees.fake"};
};

TEST_F(LayerSheetTest, pages_follow_the_geometry_of_the_layer) {
    struct Case {
        int kind;
        std::vector<std::wstring> tabs;
    } cases[] = {
        {kGeometryPoint, {L"Symbol", L"Attributes", L"Label", L"Scale"}},
        {kGeometryLine, {L"Color", L"Style", L"Attributes", L"Label", L"Scale"}},
        {kGeometryArea, {L"Color", L"Fill", L"Attributes", L"Label", L"Scale"}},
        {kGeometryNone, {L"Symbol", L"Color", L"Style", L"Fill", L"Attributes", L"Label", L"Scale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The kind is set before Run because the sheet is built there. An area, for example, gets
        // Color and Fill but no Style, while kGeometryNone gets every display page.
        layer_.storage.kind = c.kind;
        Run(&layer_, [&](CLayerPropertySheet& sheet) { EXPECT_EQ(Tabs(sheet), c.tabs); });
    }
    using P = CLayerPropertySheet;
    // Without a layer the geometry is not known yet, so all display pages are offered, with the
    // Layer page in front to create the layer.
    EXPECT_EQ(P::PagesFor(nullptr),
              (std::vector<P::Page>{P::kLayerPage, P::kSymbolPage, P::kColorPage, P::kStylePage, P::kFillPage,
                                    P::kAttributePage, P::kLabelPage, P::kScalePage}));
    layer_.storage.kind = kGeometryArea;
    EXPECT_EQ(P::PagesFor(&layer_),
              (std::vector<P::Page>{P::kColorPage, P::kFillPage, P::kAttributePage, P::kLabelPage, P::kScalePage}));
}

// A case sets the layer, expects openRow to be marked, then clicks the chosen row, or unmarks the
// open one when chosen is -1. The Style rows stand for width and style pairs: row 0 is 1 and 0,
// row 1 is 2 and 0, row 2 is 3 and 0, row 3 is 1 and 1. Width 2 with style 1 opens on row 3, so
// the style decides before the width does.
TEST_F(LayerSheetTest, display_pages_open_on_the_layers_setting_and_write_the_marked_row) {
    struct Case {
        const wchar_t* tab;
        std::function<void(VectorLayer&)> set;
        int openRow, rowCount;
        const wchar_t* firstName;
        int chosen;
        std::function<void(const VectorLayer&)> check;
    } cases[] = {
        {L"Color", [](VectorLayer& l) { l.colorIndex = 9; }, 9, 15, L"Black", 14,
         [](const VectorLayer& l) { EXPECT_EQ(l.colorIndex, 14); }},
        {L"Style",
         [](VectorLayer& l) {
             l.penWidth = 2;
             l.penStyle = 0;
         },
         1, 4, L"Thin", 2,
         [](const VectorLayer& l) {
             EXPECT_EQ(l.penWidth, 3);
             EXPECT_EQ(l.penStyle, 0);
         }},
        {L"Style",
         [](VectorLayer& l) {
             l.penWidth = 3;
             l.penStyle = 0;
         },
         2, 4, L"Thin", 3,
         [](const VectorLayer& l) {
             EXPECT_EQ(l.penWidth, 1) << "Dash is one pixel wide";
             EXPECT_EQ(l.penStyle, 1);
         }},
        {L"Style",
         [](VectorLayer& l) {
             l.penWidth = 2;
             l.penStyle = 1;
         },
         3, 4, L"Thin", 0,
         [](const VectorLayer& l) {
             EXPECT_EQ(l.penWidth, 1);
             EXPECT_EQ(l.penStyle, 0);
         }},
        {L"Style",
         [](VectorLayer& l) {
             // No row has width 7, so row 0 is marked as a fallback. Leaving it marked would write
             // width 1; the case unmarks it to show that the odd width then survives.
             l.penWidth = 7;
             l.penStyle = 0;
         },
         0, 4, L"Thin", -1, [](const VectorLayer& l) { EXPECT_EQ(l.penWidth, 7) << "no marked row, no change"; }},
        {L"Fill", [](VectorLayer& l) { l.fillPattern = 7; }, 7, 8, L"Solid", 4,
         [](const VectorLayer& l) { EXPECT_EQ(l.fillPattern, 4); }},
    };
    // This kind puts Color, Style and Fill in one sheet, so all the cases can use the same layer.
    layer_.storage.kind = kGeometryNone;
    for (const Case& c : cases) {
        SCOPED_TRACE(text::WideToUtf8(c.tab));
        c.set(layer_);
        Run(&layer_, [&](CLayerPropertySheet& sheet) {
            ASSERT_TRUE(Show(sheet, c.tab));
            ui::ListView& rows = Rows(sheet);
            EXPECT_EQ(rows.GetItemCount(), c.rowCount);
            EXPECT_EQ(rows.GetItemText(0, 0), c.firstName);
            // Starting from -1 makes the search include row 0.
            EXPECT_EQ(rows.GetNextSelected(-1), c.openRow);
            if (c.chosen >= 0)
                rows.ClickRowByUser(c.chosen);
            else
                rows.SetSelected(c.openRow, false);
        });
        // The check has to wait until Run returns, since the row is written when the sheet ends
        // with OK.
        c.check(layer_);
    }
}

// The slider has 22 positions, from 0 for 1:10000000 to 21 for 1:1, so moving up lowers the
// number. 5000 sits at position 10, and moving to 12 gives 1000. 25000 has no position: the page
// opens at 0, and OK stores 10000000 although the slider was never touched.
TEST_F(LayerSheetTest, a_limit_off_the_scale_opens_at_the_smallest_and_becomes_it) {
    struct Case {
        int limit;
        int position;
        const wchar_t* label;
        int moveTo; // -1: left alone
        const wchar_t* movedLabel;
        int result;
    } cases[] = {
        {25000, 0, L"1:10000000", -1, L"", 10000000},
        {5000, 10, L"1:5000", 12, L"1:1000", 1000},
        {1, 21, L"1:1", 0, L"1:10000000", 10000000},
    };
    layer_.storage.kind = kGeometryPoint;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        layer_.visibilityLimit = c.limit;
        Run(&layer_, [&](CLayerPropertySheet& sheet) {
            ASSERT_TRUE(Show(sheet, L"Scale"));
            auto* slider = sheet.GetActivePage()->ItemAs<ui::TrackBar>(IDC_SCALE_SLIDER);
            ui::Control* label = sheet.GetActivePage()->Item(IDC_SCALE_TEXT);
            ASSERT_TRUE(slider && label);
            EXPECT_EQ(slider->GetRangeMin(), 0);
            EXPECT_EQ(slider->GetRangeMax(), 21);
            EXPECT_EQ(slider->GetPos(), c.position);
            EXPECT_EQ(label->GetText(), c.label);
            if (c.moveTo >= 0) {
                slider->MoveByUser(c.moveTo);
                EXPECT_EQ(label->GetText(), c.movedLabel);
            }
        });
        EXPECT_EQ(layer_.visibilityLimit, c.result);
    }
}

// The label list and labelField count differently. The list starts with "None" and skips the text
// fields Picture and Sound, while labelField is an index into all the fields, or -1 for none. A
// pick must therefore be mapped back to its field.
TEST_F(LayerSheetTest, the_label_page_offers_no_picture_or_sound_field_and_is_rebuilt_when_shown) {
    layer_.storage.kind = kGeometryPoint;
    layer_.storage.fields = {{L"Picture", kFieldText, 20, 0},
                             {L"Name", kFieldText, 20, 0},
                             {L"Sound", kFieldText, 20, 0},
                             {L"Picture 2", kFieldNumeric, 5, 0}};
    layer_.labelField = 2; // Sound: not offered, so "None"
    Run(&layer_, [&](CLayerPropertySheet& sheet) {
        ASSERT_TRUE(Show(sheet, L"Label"));
        auto* list = sheet.GetActivePage()->ItemAs<ui::ListBox>(IDC_LABEL_FIELDS);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetText(0), L"None");
        EXPECT_EQ(list->GetText(1), L"Name");
        EXPECT_EQ(list->GetText(2), L"Picture 2") << "only text fields carry pictures";
        EXPECT_EQ(list->GetCurSel(), 0);
        // A field added meanwhile shows when the page shows again.
        ASSERT_TRUE(Show(sheet, L"Scale"));
        layer_.storage.fields.push_back({L"Height", kFieldNumeric, 6, 2});
        // The list pointer taken earlier is used again, so the page has to refill the same control
        // when it returns.
        ASSERT_TRUE(Show(sheet, L"Label"));
        ASSERT_EQ(list->GetCount(), 4);
        EXPECT_EQ(list->GetText(3), L"Height");
        // Row 1 is Name, which is also field 1, so this pick alone would not reveal a missing
        // mapping; the pick of row 3 in the next run does.
        list->PickByUser(1);
    });
    EXPECT_EQ(layer_.labelField, 1);

    Run(&layer_, [&](CLayerPropertySheet& sheet) {
        ASSERT_TRUE(Show(sheet, L"Label"));
        auto* list = sheet.GetActivePage()->ItemAs<ui::ListBox>(IDC_LABEL_FIELDS);
        EXPECT_EQ(list->GetCurSel(), 1);
        list->PickByUser(3);
    });
    // Row 3 is Height: the fields are Picture 0, Name 1, Sound 2, Picture 2 at 3 and Height at 4,
    // and two of them are not listed.
    EXPECT_EQ(layer_.labelField, 4);
    Run(&layer_, [&](CLayerPropertySheet& sheet) {
        ASSERT_TRUE(Show(sheet, L"Label"));
        sheet.GetActivePage()->ItemAs<ui::ListBox>(IDC_LABEL_FIELDS)->PickByUser(0);
    });
    EXPECT_EQ(layer_.labelField, -1);
}

// Cancel does not undo anything; it just skips writing the current page. Showing Color leaves
// Style, which writes row 3 as style 1 and width 1. The click on color 6 is still pending at
// Cancel, so the color stays 0.
TEST_F(LayerSheetTest, choices_on_pages_left_before_cancel_stay_in_the_layer) {
    layer_.storage.kind = kGeometryLine;
    layer_.penWidth = 2;
    layer_.colorIndex = 0;
    EXPECT_EQ(Run(
                  &layer_,
                  [&](CLayerPropertySheet& sheet) {
                      ASSERT_TRUE(Show(sheet, L"Style"));
                      Rows(sheet).ClickRowByUser(3);
                      ASSERT_TRUE(Show(sheet, L"Color"));
                      Rows(sheet).ClickRowByUser(6); // still the current page at Cancel
                  },
                  ui::IdCancel),
              ui::IdCancel);
    EXPECT_EQ(layer_.penStyle, 1);
    EXPECT_EQ(layer_.penWidth, 1);
    EXPECT_EQ(layer_.colorIndex, 0);
}

// Leaving the Layer page is what creates the layer, so each step sets the name and then tries to
// switch to page 2. An empty name or a refusal by the map keeps the sheet on page 0 with one
// message; the last step succeeds and moves on.
TEST_F(LayerSheetTest, a_new_layer_is_named_on_the_layer_page_and_created_in_the_map) {
    ui::MessageBoxRecorder boxes;
    CLayerPropertySheet sheet(&map_, nullptr, L"");
    struct Step {
        const wchar_t* name;
        bool refuse;
        bool left;
        const wchar_t* message;
    } steps[] = {
        {L"", false, false, L"Please specify layer name."},
        {L"Trees", true, false, L"Cannot add layer."},
        {L"Trees", false, true, L""},
    };
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        if (&shown != &sheet)
            return;
        EXPECT_EQ(Tabs(sheet),
                  (std::vector<std::wstring>{L"Layer", L"Symbol", L"Color", L"Style", L"Fill", L"Attributes", L"Label", L"Scale"}));
        ui::PropertyPage* page = sheet.GetPage(0);
        EXPECT_TRUE(page->Item(CLayerPage::kNameId)->IsEnabled());
        for (const Step& step : steps) {
            SCOPED_TRACE(text::WideToUtf8(step.name));
            // Counting the calls beforehand shows that a failed step raises exactly one new
            // message, not a leftover from the step before.
            const size_t shownBefore = boxes.Calls().size();
            map_.refuse = step.refuse;
            page->Item(CLayerPage::kNameId)->SetText(step.name);
            EXPECT_EQ(sheet.SetActivePage(2), step.left);
            EXPECT_EQ(sheet.GetActiveIndex(), step.left ? 2 : 0);
            if (!step.left) {
                ASSERT_EQ(boxes.Calls().size(), shownBefore + 1);
                EXPECT_EQ(boxes.LastText(), step.message);
            }
        }
        Rows(sheet).ClickRowByUser(6); // the Color page writes into the new layer
        shown.PressButton(ui::IdOk);
    });
    ASSERT_EQ(sheet.DoModal(), ui::IdOk);
    // The map records a path before it refuses, so Trees appears twice, while the empty name never
    // reached the map.
    EXPECT_EQ(map_.opened, (std::vector<std::wstring>{L"Trees", L"Trees"}));
    // This must stop the test on failure, because the lines below read layer 0 and go through
    // sheet.layer.
    ASSERT_EQ(map_.GetVectorLayerCount(), 1);
    EXPECT_EQ(sheet.layer, map_.GetVectorLayer(0));
    EXPECT_EQ(sheet.layer->colorIndex, 6);
}

TEST_F(LayerSheetTest, an_existing_layer_shows_its_name_disabled_on_the_layer_page) {
    CLayerPage page(&map_);
    // The layer is given to the page before the sheet opens. With it set, the name is read-only
    // and OK opens nothing in the map, as the empty list at the end shows.
    page.layer = &layer_;
    ui::PropertySheet sheet(L"Layer");
    sheet.AddPage(page);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        EXPECT_EQ(page.Item(CLayerPage::kNameId)->GetText(), L"fake");
        EXPECT_FALSE(page.Item(CLayerPage::kNameId)->IsEnabled());
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdOk);
    EXPECT_TRUE(map_.opened.empty());
}

TEST_F(LayerSheetTest, screenshots_of_every_page) {
    // Without a fixed geometry the sheet has every display page, so one run captures them all. The
    // pictures are not compared; the test requires that each page can be shown and saved.
    layer_.storage.kind = kGeometryNone;
    layer_.storage.fields = {{L"Name", kFieldText, 20, 0}, {L"Height", kFieldNumeric, 6, 2}};
    layer_.colorIndex = 3;
    layer_.fillPattern = 3;
    Run(&layer_, [&](CLayerPropertySheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            ASSERT_TRUE(sheet.SetActivePage(i));
            Screenshot(sheet, "layer_properties_" + text::WideToUtf8(sheet.GetPage(i)->TabText()) + ".png");
        }
    });
}

TEST(AddLayerDlg, either_button_ends_with_ok_and_only_they_do) {
    // This test does not use the fixture, so it has to set the program's resources itself.
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    struct Case {
        std::function<void(CAddLayerDlg&)> act;
        int result;
        int createNew;
    } cases[] = {
        {[](CAddLayerDlg& d) { d.PressButton(CAddLayerDlg::kCreateNewId); }, ui::IdOk, 1},
        {[](CAddLayerDlg& d) { d.PressButton(CAddLayerDlg::kSelectExistingId); }, ui::IdOk, 0},
        {[](CAddLayerDlg& d) { d.PressButton(CAddLayerDlg::kSelectExistingId); }, ui::IdOk, 0},
        {[](CAddLayerDlg& d) { d.PressCloseBox(); }, ui::IdCancel, 0},
        {[](CAddLayerDlg& d) {
             // Neither Enter nor a routed OK may end the dialog. It is still open when the hook
             // returns, and the run is then expected to give IdCancel.
             d.PressEnter(); // the title bar's OK is gone
             d.RouteCommand(ui::IdOk);
             EXPECT_FALSE(d.IsEnded());
         },
         ui::IdCancel, 0},
    };
    // One dialog object serves all the cases on purpose: the first leaves createNew at 1, and the
    // second must find it back at 0 on opening.
    CAddLayerDlg dialog;
    for (const Case& c : cases) {
        ui::ScopedModalHook hook([&](ui::Dialog&) {
            EXPECT_EQ(dialog.Caption(), L"Add Layer");
            EXPECT_EQ(dialog.createNew, 0) << "the flag is not kept from the last run";
            c.act(dialog);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.createNew, c.createNew);
    }
}

} // namespace
