// The two tabbed dialogs of the launcher's options: "Options" (dialog 125, the panel-wide values)
// and "Settings" (dialog 135, the values of the current group). Pages are made when first shown;
// closing the dialog in any way (OK, Cancel, the done button, a page's own OK or Cancel) copies the
// values of every page that was made into the model (ApplyPageValues) and recomputes the panel
// height. Numbers are held in the ranges their spin boxes allow.
#pragma once

#include "launcher/launcher_settings.h"
#include "platform/ui/property_sheet.h"

#include <functional>
#include <memory>
#include <vector>

namespace launcher {

// One settings page: `load` fills its controls from the model when it is made, `apply` copies
// them back.
class SettingsPage : public ui::PropertyPage {
public:
    using Action = std::function<void(SettingsPage&)>;
    SettingsPage(int templateId, const std::wstring& tabText, Action load, Action apply);
    bool OnInitDialog() override;
    void Apply();

    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    int Number(int id) const;
    void SetNumber(int id, int value);
    std::wstring Field(int id) const;
    void SetField(int id, const std::wstring& text);

private:
    Action load_, apply_;
};

class SettingsSheet : public ui::PropertySheet {
public:
    SettingsSheet(LauncherModel& model, const std::wstring& caption, ui::Window* parent);
    void OnOK() override;
    void OnCancel() override;
    // Copies the made pages into the model and recomputes the panel height.
    void ApplyPageValues();
    SettingsPage& Page(int index) { return *pages_[index]; }
    // Closes the dialog as its done button does.
    void Close(int result);

protected:
    SettingsPage& Add(int templateId, int textNumber, SettingsPage::Action load, SettingsPage::Action apply);
    LauncherModel& model_;

private:
    std::vector<std::unique_ptr<SettingsPage>> pages_;
};

// Dialog 125: About, Language, Main, System, Tab, Settings icon, Help.
class OptionsSheet : public SettingsSheet {
public:
    OptionsSheet(LauncherModel& model, ui::Window* parent = nullptr);
};

// Dialog 135 for group `group`: Icon, Margins, Skin, Skin2, Import.
class GroupSettingsSheet : public SettingsSheet {
public:
    GroupSettingsSheet(LauncherModel& model, int group, ui::Window* parent = nullptr);
    // The Import page's button was pressed: the options dialog imports the group's folder.
    bool ImportRequested() const { return importRequested_; }

private:
    bool importRequested_ = false;
};

// The "Icon size" rule on leaving its page: below 8 becomes 16, above 72 becomes 72.
int IconSizeOnLeaving(int size);

} // namespace launcher
