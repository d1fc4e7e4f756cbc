/*
 * Builds the property sheets that edit the launcher model, one for the panel's options and one for
 * a single group. Each page carries a load function, which fills its controls when the page is
 * initialised, and an apply function, which copies them back. Closing a sheet runs the apply
 * functions in the order the pages were added and then recomputes the panel height; Cancel does
 * this as well, so edits are not discarded. The functions hold references into the model, which
 * therefore has to outlive the sheet.
 */
#include "launcher/settings_sheets.h"

#include "launcher/item_dialogs.h"
#include "launcher/item_icons.h"
#include "launcher/launcher_resources.h"
#include "launcher/panel_model.h"
#include "launcher/ui_texts.h"
#include "platform/ui/buttons.h"
#include "platform/ui/screen.h"
#include "platform/ui/static_controls.h"

#include <algorithm>

namespace launcher {

// Sizes under 8 become 16 rather than 8, and sizes over 72 become 72: 5 gives 16, 8 stays 8 and
// 100 gives 72. An empty field reads as 0 and so also ends up as 16.
int IconSizeOnLeaving(int size) {
    return size < 8 ? 16 : std::min(size, 72);
}

// The template is prepared inside the base initialiser because the base class needs it, caption
// included, before this class's members exist. Either function may be empty; both are tested
// before use.
SettingsPage::SettingsPage(int templateId, const std::wstring& tabText, Action load, Action apply)
    : ui::PropertyPage([&] {
          ui::DialogTemplate t = DialogTemplateOf(templateId);
          t.caption = tabText;
          return t;
      }()),
      load_(std::move(load)), apply_(std::move(apply)) {}

bool SettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    // Runs after the base class has initialised the page, since the function works on the page's
    // controls.
    if (load_)
        load_(*this);
    RaiseInputPanelOnEdits(*this);
    return true;
}

void SettingsPage::Apply() {
    // A page that was not created has no controls, and its fields would read as empty, 0 and
    // unchecked. Applying it would overwrite good settings with those.
    if (IsPageCreated() && apply_)
        apply_(*this);
}

// A missing control, or one that is not a check box, counts as unchecked.
bool SettingsPage::Checked(int id) const {
    auto* box = ItemAs<ui::CheckBox>(id);
    return box && box->GetCheck() == 1;
}

void SettingsPage::SetChecked(int id, bool on) {
    if (auto* box = ItemAs<ui::CheckBox>(id))
        box->SetCheck(on ? 1 : 0);
}

// Takes the leading number, so "12abc" gives 12. Empty text, text without a number and values too
// large for int make stoi throw and give 0, which callers bring into range themselves.
int SettingsPage::Number(int id) const {
    try {
        return std::stoi(Field(id));
    } catch (...) {
        return 0;
    }
}

void SettingsPage::SetNumber(int id, int value) {
    SetField(id, std::to_wstring(value));
}

// Cuts the text to kMaxText, the same limit the settings file applies to a line, so the model
// holds what can be saved. A missing control gives an empty string.
std::wstring SettingsPage::Field(int id) const {
    ui::Control* c = Item(id);
    return c ? c->GetText().substr(0, kMaxText) : std::wstring();
}

void SettingsPage::SetField(int id, const std::wstring& text) {
    if (ui::Control* c = Item(id))
        c->SetText(text);
}

SettingsSheet::SettingsSheet(LauncherModel& model, const std::wstring& caption, ui::Window* parent)
    : ui::PropertySheet(caption, parent), model_(model) {}

SettingsPage& SettingsSheet::Add(int templateId, int textNumber, SettingsPage::Action load,
                                 SettingsPage::Action apply) {
    // Pages are held by pointer so that their addresses stay the same when the vector grows; the
    // sheet and the button handlers refer to them.
    pages_.push_back(std::make_unique<SettingsPage>(templateId, UiText(model_.settings.language, textNumber),
                                                    std::move(load), std::move(apply)));
    AddPage(*pages_.back());
    return *pages_.back();
}

void SettingsSheet::ApplyPageValues() {
    for (auto& page : pages_)
        page->Apply();
    // Comes after the loop so that the height is worked out from the values of all pages.
    PanelModel(model_).ComputePanelHeight();
}

void SettingsSheet::Close(int result) {
    // The fields are read before the dialog ends, while the controls still exist.
    ApplyPageValues();
    EndDialog(result);
}

void SettingsSheet::OnOK() {
    Close(ui::IdOk);
}

// Stores the page values just as OK does; only the result code differs.
void SettingsSheet::OnCancel() {
    Close(ui::IdCancel);
}

OptionsSheet::OptionsSheet(LauncherModel& model, ui::Window* parent)
    : SettingsSheet(model, UiText(model.settings.language, TxOptions), parent) {
    LauncherSettings& s = model_.settings;
    // Pages added with two empty functions only display their template and change nothing in the
    // model.
    Add(122, TxAbout, {}, {});
    Add(129, TxLanguage, {}, {});
    Add(105, TxMain,
        [this](SettingsPage& p) {
            p.SetField(1410, UiText(0, TxGroups));
            // Control numbers run parallel to the groups: group 0 uses 1411 for its name and 1421
            // for its check box, group 7 uses 1418 and 1428.
            for (int g = 0; g < kGroupCount; ++g) {
                p.SetField(1411 + g, model_.groups[g].groupName);
                p.SetChecked(1421 + g, model_.groups[g].groupCheck != 0);
            }
        },
        [this](SettingsPage& p) {
            for (int g = 0; g < kGroupCount; ++g) {
                model_.groups[g].groupName = p.Field(1411 + g);
                model_.groups[g].groupCheck = p.Checked(1421 + g) ? 1 : 0;
            }
        });
    Add(134, TxSystem,
        [&s](SettingsPage& p) {
            p.SetField(1430, UiText(0, TxPanelHeight));
            p.SetNumber(1431, s.systemHeight);
            p.SetChecked(1432, s.reverseArrow);
            p.SetChecked(1433, s.groupNameEnable);
            p.SetChecked(1434, s.menuAtBottom);
            p.SetChecked(1435, s.gearIconEnable);
            p.SetChecked(1436, s.arrowIconEnable);
            p.SetChecked(1437, s.tapEmptyAdvances);
        },
        [this, &s](SettingsPage& p) {
            s.reverseArrow = p.Checked(1432);
            s.groupNameEnable = p.Checked(1433);
            s.menuAtBottom = p.Checked(1434);
            s.gearIconEnable = p.Checked(1435);
            s.arrowIconEnable = p.Checked(1436);
            s.tapEmptyAdvances = p.Checked(1437);
            // The spin box runs from the height the groups need up to 999.
            s.systemHeight = std::clamp(p.Number(1431), std::min(999, PanelModel(model_).RequiredHeight()), 999);
        });
    Add(133, TxTab,
        [&s](SettingsPage& p) {
            p.SetChecked(1440, s.groupLabelFixWidth);
            p.SetNumber(1442, s.groupLabelWidth);
            p.SetChecked(1443, s.tabBorder);
            p.SetChecked(1444, s.tabBorder3d);
            p.SetChecked(1445, s.tabLineExtend);
            p.SetChecked(1446, s.tabLineWrapAround);
            p.SetNumber(1448, s.menuBarMargin);
        },
        [&s](SettingsPage& p) {
            s.groupLabelFixWidth = p.Checked(1440);
            // An empty or unreadable field arrives as 0 and is raised to 1.
            s.groupLabelWidth = std::clamp(p.Number(1442), 1, 200);
            s.tabBorder = p.Checked(1443);
            s.tabBorder3d = p.Checked(1444);
            s.tabLineExtend = p.Checked(1445);
            s.tabLineWrapAround = p.Checked(1446);
            s.menuBarMargin = std::clamp(p.Number(1448), 0, 320);
        });
    Add(132, TxSettingsIcon,
        [&s](SettingsPage& p) {
            p.SetField(1450, UiText(0, TxSettingsIconShortcut));
            p.SetField(1452, s.gearIconPath);
            p.SetField(1455, s.gearIconCmd);
            // The browse button's number is the field's plus one, so 1453 serves 1452 and 1456
            // serves 1455. The handler copies field, because the loop variable is gone when the
            // click comes; a cancelled choice leaves the text alone.
            for (int field : {1452, 1455})
                p.OnNotify(field + 1, ui::Notify::Clicked, [&p, field] {
                    std::wstring path;
                    if (PickFile(&p, p.Field(field), path))
                        p.SetField(field, path);
                });
        },
        [&s](SettingsPage& p) {
            s.gearIconPath = p.Field(1452);
            s.gearIconCmd = p.Field(1455);
        });
    Add(128, TxHelp, {}, {});
}

// The group number is used as an index without a check, so the caller has to pass one from 0 to
// kGroupCount - 1.
GroupSettingsSheet::GroupSettingsSheet(LauncherModel& model, int group, ui::Window* parent)
    : SettingsSheet(model, UiText(model.settings.language, TxSettings), parent) {
    LauncherGroup& g = model_.groups[group];
    // Built once as the heading of every page here and captured by value, because this local ends
    // with the constructor while the load functions run later.
    const std::wstring top = std::wstring(UiText(0, TxTab)) + L":" + g.groupName;
    // Follows the same numbering as the options sheet, with the button one above its field. It
    // captures nothing, so the pages can keep copies of it.
    auto browse = [](SettingsPage& p, int field) {
        p.OnNotify(field + 1, ui::Notify::Clicked, [&p, field] {
            std::wstring path;
            if (PickFile(&p, p.Field(field), path))
                p.SetField(field, path);
        });
    };
    Add(131, TxIcon,
        [&g, top](SettingsPage& p) {
            p.SetField(1500, top);
            p.SetChecked(1501, g.iconNameEnable);
            p.SetNumber(1503, g.iconNameWidth);
            p.SetChecked(1504, g.iconNameBottom);
            p.SetNumber(1506, g.iconNameHeight);
            p.SetNumber(1508, g.iconSize);
        },
        [&g](SettingsPage& p) {
            g.iconNameEnable = p.Checked(1501);
            g.iconNameWidth = std::clamp(p.Number(1503), 1, 200);
            g.iconNameBottom = p.Checked(1504);
            // Keeps the name's height between 14 and 42; an empty field gives 14.
            g.iconNameHeight = std::clamp(p.Number(1506), 14, 42);
            g.iconSize = IconSizeOnLeaving(p.Number(1508));
        });
    Add(123, TxMargins,
        [&g, top](SettingsPage& p) {
            p.SetField(1510, top);
            p.SetNumber(1513, g.hMargin);
            p.SetNumber(1515, g.vMargin);
            p.SetNumber(1518, g.winLeftMargin);
            p.SetNumber(1520, g.winRightMargin);
            p.SetNumber(1522, g.winTopMargin);
            p.SetNumber(1524, g.winBottomMargin);
        },
        [&g](SettingsPage& p) {
            // Horizontal margins are limited by the current screen width, vertical ones by a fixed
            // 320.
            const int wide = ui::Screen().width;
            g.hMargin = std::clamp(p.Number(1513), 0, wide);
            g.vMargin = std::clamp(p.Number(1515), 0, 320);
            g.winLeftMargin = std::clamp(p.Number(1518), 0, wide);
            g.winRightMargin = std::clamp(p.Number(1520), 0, wide);
            g.winTopMargin = std::clamp(p.Number(1522), 0, 320);
            g.winBottomMargin = std::clamp(p.Number(1524), 0, 320);
        });
    Add(124, TxSkin,
        [&g, top, browse](SettingsPage& p) {
            p.SetField(1530, top);
            p.SetField(1532, g.backBmpFile);
            p.SetChecked(1534, g.stretchBackBmp);
            p.SetField(1536, g.settingBmpFile);
            browse(p, 1532);
            browse(p, 1536);
        },
        [&g](SettingsPage& p) {
            g.backBmpFile = p.Field(1532);
            g.stretchBackBmp = p.Checked(1534);
            g.settingBmpFile = p.Field(1536);
        });
    Add(127, TxSkin2,
        [&g, top, browse](SettingsPage& p) {
            p.SetField(1540, top);
            p.SetField(1542, g.arrowBmpFile);
            p.SetField(1545, g.arrowBmpFile2);
            p.SetField(1548, g.arrowBmpFile3);
            // Pairs each picture with the built-in bitmap that LoadGroupBitmaps falls back to: 111
            // for arrowBmpFile, 110 for arrowBmpFile2 and 109 for arrowBmpFile3. The pictures show
            // these even when a file has been chosen.
            const std::pair<int, int> builtIn[] = {{1550, 111}, {1551, 110}, {1552, 109}};
            for (auto [id, bitmap] : builtIn)
                if (auto* picture = p.ItemAs<ui::Picture>(id))
                    picture->SetBitmap(BuiltInBitmap(bitmap));
            for (int field : {1542, 1545, 1548})
                browse(p, field);
        },
        [&g](SettingsPage& p) {
            g.arrowBmpFile = p.Field(1542);
            g.arrowBmpFile2 = p.Field(1545);
            g.arrowBmpFile3 = p.Field(1548);
        });
    Add(130, TxImport,
        [this, &g, top](SettingsPage& p) {
            p.SetField(1560, top);
            p.SetField(1561, UiText(0, TxImportPath));
            p.SetField(1562, g.importPath);
            p.SetField(1564, UiText(0, TxImport));
            p.OnNotify(1563, ui::Notify::Clicked, [&p] {
                std::wstring path = p.Field(1562);
                // The path goes in as the current text and comes back as the choice, which reaches
                // the field only on success.
                if (PickFolder(&p, path))
                    p.SetField(1562, path);
            });
            // Starts no import itself: it records the request in importRequested_ and closes the
            // sheet with OK. Close applies every created page first, so edits made on the other
            // pages are in the model by then.
            p.OnNotify(1564, ui::Notify::Clicked, [this, &g, &p] {
                g.importPath = p.Field(1562);
                importRequested_ = true;
                Close(ui::IdOk);
            });
        },
        [&g](SettingsPage& p) { g.importPath = p.Field(1562); });
}

} // namespace launcher
