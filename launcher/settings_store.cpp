// The registry store of the launcher settings and the load and save that choose between the stores.
//   Software\Rudizodiv                 the fifteen panel-wide values
//   Software\Rudizodiv\GroupSetting[n] the group values (n = 1..7 appended directly; none for group 0)
//   Software\Rudizodiv\FileList[n]     one subkey per item, named by the item: FileName, CommnadLine,
//                                      IconPath, IconResource, Index
#include "launcher/launcher_settings.h"

#include "platform/registry/registry.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

#include <algorithm>

namespace launcher {

namespace {

using registry::ScopedKey;
using registry::Value;

// Pairs a registry value name with a pointer to member, so one loop can handle every panel number:
// `model.settings.*f.member` turns a row into the field of the model at hand.
struct NumberField {
    const wchar_t* name;
    std::int32_t LauncherSettings::*member;
};
struct TextField {
    const wchar_t* name;
    std::wstring LauncherSettings::*member;
};
// Loading, saving and clearing all walk this table, so a row added here takes part in all three.
// The names are the stored form: after a rename, a value under the old name is neither read nor
// deleted.
const NumberField kPanelNumbers[] = {
    {L"system_height", &LauncherSettings::systemHeight},
    {L"ShowIconSec", &LauncherSettings::showIconSec},
    {L"reverse_arrow", &LauncherSettings::reverseArrow},
    {L"language", &LauncherSettings::language},
    {L"GroupNameEnable", &LauncherSettings::groupNameEnable},
    {L"GroupLabelFixWidth", &LauncherSettings::groupLabelFixWidth},
    {L"GroupLabelWidth", &LauncherSettings::groupLabelWidth},
    {L"tab_border", &LauncherSettings::tabBorder},
    {L"tab_border3d", &LauncherSettings::tabBorder3d},
    {L"tab_line_extend", &LauncherSettings::tabLineExtend},
    {L"menu_at_bottom", &LauncherSettings::menuAtBottom},
    {L"geariconenable", &LauncherSettings::gearIconEnable},
    {L"arrowiconenable", &LauncherSettings::arrowIconEnable},
};
const TextField kPanelTexts[] = {
    {L"GearIconPath", &LauncherSettings::gearIconPath},
    {L"GearIconCmd", &LauncherSettings::gearIconCmd},
};

// The same scheme for the values of one group. These tables serve reading and writing; deletion
// removes the whole GroupSetting key and needs no value names.
struct GroupNumber {
    const wchar_t* name;
    std::int32_t LauncherGroup::*member;
};
struct GroupText {
    const wchar_t* name;
    std::wstring LauncherGroup::*member;
};
const GroupNumber kGroupNumbers[] = {
    {L"groupcheck", &LauncherGroup::groupCheck},
    {L"HMargin", &LauncherGroup::hMargin},
    {L"VMargin", &LauncherGroup::vMargin},
    {L"WinLeftMargin", &LauncherGroup::winLeftMargin},
    {L"WinTopMargin", &LauncherGroup::winTopMargin},
    {L"WinRightMargin", &LauncherGroup::winRightMargin},
    {L"WinBottomMargin", &LauncherGroup::winBottomMargin},
    {L"IconSize", &LauncherGroup::iconSize},
    {L"IconNameEnable", &LauncherGroup::iconNameEnable},
    {L"IconNameWidth", &LauncherGroup::iconNameWidth},
    {L"IconNameBottom", &LauncherGroup::iconNameBottom},
    {L"IconNameHeight", &LauncherGroup::iconNameHeight},
    {L"stretch_backbmp", &LauncherGroup::stretchBackBmp},
};
const GroupText kGroupTexts[] = {
    {L"groupname", &LauncherGroup::groupName},           {L"backbmpfile", &LauncherGroup::backBmpFile},
    {L"settingbmpfile", &LauncherGroup::settingBmpFile}, {L"arrowbmpfile", &LauncherGroup::arrowBmpFile},
    {L"arrowbmpfile2", &LauncherGroup::arrowBmpFile2},   {L"arrowbmpfile3", &LauncherGroup::arrowBmpFile3},
};

// Group 0 gets no number: GroupKey(L"FileList", 0) ends in \FileList, while group 3 ends in
// \FileList3. Load, save and delete all build their group paths here, which keeps them on the same
// keys.
std::wstring GroupKey(const wchar_t* base, int group) {
    std::wstring key = std::wstring(kRegistryRoot) + L"\\" + base;
    if (group > 0)
        key += std::to_wstring(group);
    return key;
}

// Leaves `out` untouched when the value is missing or is not a DWORD, so what the model held
// before the load serves as the default.
void ReadNumber(registry::Key key, const wchar_t* name, std::int32_t& out) {
    Value v;
    if (registry::QueryValue(key, name, v) == registry::kSuccess && v.type == registry::ValueType::Dword)
        out = static_cast<std::int32_t>(v.number);
}

// Has the same rule as ReadNumber for a missing value or a wrong type. Longer text is cut to its
// first kMaxText characters; an empty stored string does replace the old text.
void ReadText(registry::Key key, const wchar_t* name, std::wstring& out) {
    Value v;
    if (registry::QueryValue(key, name, v) == registry::kSuccess && v.type == registry::ValueType::String)
        out = v.text.substr(0, kMaxText);
}

// The registry number is unsigned, so the sign travels in the bit pattern: -1 is stored as
// 0xFFFFFFFF, and the cast in ReadNumber turns it back into -1.
void SetNumber(registry::Key key, const wchar_t* name, std::int32_t v) {
    registry::SetValue(key, name, Value::Dword(static_cast<std::uint32_t>(v)));
}

void SetText(registry::Key key, const wchar_t* name, const std::wstring& v) {
    registry::SetValue(key, name, Value::String(v));
}

void ShowError(const std::wstring& text) {
    ui::MessageBox(text, ui::MbOk | ui::MbIconInformation, L"Error!!");
}

void ShowWarning(const std::wstring& text) {
    ui::MessageBox(text, ui::MbOk | ui::MbIconWarning, L"Launcher");
}

} // namespace

void ReadRegistryPanelValues(LauncherModel& model) {
    ScopedKey key;
    // CreateKey also opens a key that exists. On a first start it makes an empty one, the loops
    // below find no values and the settings keep their defaults.
    if (registry::CreateKey(registry::kCurrentUser, kRegistryRoot, key.Out()) != registry::kSuccess)
        return;
    for (const NumberField& f : kPanelNumbers)
        ReadNumber(key.Get(), f.name, model.settings.*f.member);
    for (const TextField& f : kPanelTexts)
        ReadText(key.Get(), f.name, model.settings.*f.member);
}

// Replaces the items of each group and overlays its stored values. A list or settings key that
// can't be opened ends the whole load: groups already read stay, and later ones keep what the
// model held.
void ReadRegistryGroups(LauncherModel& model) {
    for (int g = 0; g < kGroupCount; ++g) {
        LauncherGroup& group = model.groups[g];
        group.items.clear();
        ScopedKey list;
        if (registry::CreateKey(registry::kCurrentUser, GroupKey(L"FileList", g), list.Out()) != registry::kSuccess)
            return;
        registry::KeyInfo info;
        if (registry::QueryInfoKey(list.Get(), info) != registry::kSuccess)
            return;
        // The subkey name is the item's name. A subkey that can't be enumerated is skipped; one
        // that is enumerated but can't be opened still gives an item, with its name and default
        // fields.
        for (std::uint32_t i = 0; i < info.subkeys; ++i) {
            LauncherItem item;
            if (registry::EnumKey(list.Get(), i, item.name) != registry::kSuccess)
                continue;
            ScopedKey sub;
            if (registry::OpenKey(list.Get(), item.name, sub.Out()) == registry::kSuccess) {
                ReadText(sub.Get(), L"FileName", item.fileName);
                // The value names here must match those in WriteRegistryData letter for letter,
                // this spelling included, or stored command lines would no longer be found.
                ReadText(sub.Get(), L"CommnadLine", item.commandLine);
                ReadText(sub.Get(), L"IconPath", item.iconPath);
                ReadNumber(sub.Get(), L"IconResource", item.iconResource);
                ReadNumber(sub.Get(), L"Index", item.index);
            }
            group.items.push_back(std::move(item));
        }
        // Enumeration order says nothing about the order on the panel, so Index restores it.
        // Subkeys enumerated with Index 2, 0, 1 end up as 0, 1, 2; the stable sort leaves items
        // with equal Index in enumeration order.
        std::stable_sort(group.items.begin(), group.items.end(),
                         [](const LauncherItem& a, const LauncherItem& b) { return a.index < b.index; });
        ScopedKey values;
        if (registry::CreateKey(registry::kCurrentUser, GroupKey(L"GroupSetting", g), values.Out()) !=
            registry::kSuccess)
            return;
        for (const GroupNumber& f : kGroupNumbers)
            ReadNumber(values.Get(), f.name, group.*f.member);
        for (const GroupText& f : kGroupTexts)
            ReadText(values.Get(), f.name, group.*f.member);
    }
}

// Works from the leaves up: item subkeys, then each FileList key, then the GroupSetting keys, then
// the panel values. A group whose list can't be opened or queried is reported and passed over, and
// the clean-up goes on with the next.
void DeleteRegistryData(ui::Window*) {
    for (int g = 0; g < kGroupCount; ++g) {
        const std::wstring path = GroupKey(L"FileList", g);
        ScopedKey list;
        long rc = registry::kNotFound;
        // Success and "not found" both settle the matter at once; any other result is tried again,
        // three times in all, before the user is told.
        for (int attempt = 0; attempt < 3; ++attempt) {
            rc = registry::OpenKey(registry::kCurrentUser, path, list.Out());
            if (rc == registry::kSuccess || rc == registry::kNotFound)
                break;
        }
        // A key that is not there has nothing to delete: the usual case after a save to the file.
        if (rc == registry::kNotFound)
            continue;
        if (rc != registry::kSuccess) {
            ShowError(L"Can't access registry key!!");
            continue;
        }
        registry::KeyInfo info;
        bool queried = false;
        for (int attempt = 0; attempt < 3 && !queried; ++attempt)
            queried = registry::QueryInfoKey(list.Get(), info) == registry::kSuccess;
        if (!queried) {
            ShowError(L"Can't query registry key!!");
            continue;
        }
        // Counts down because deleting a subkey moves the later ones forward. With three subkeys
        // it visits 2, 1, 0; counting up, deleting 0 would turn the old 1 into 0 and the next step
        // would miss it. The test comes before the decrement, so zero subkeys means no pass and no
        // unsigned wrap.
        for (std::uint32_t i = info.subkeys; i-- > 0;) {
            std::wstring name;
            if (registry::EnumKey(list.Get(), i, name) != registry::kSuccess) {
                ShowError(text::Format(L"Can't enum registry key, %ls , %ls , %d", path.c_str(), name.c_str(),
                                       static_cast<int>(info.subkeys)));
                continue;
            }
            registry::DeleteKey(list.Get(), name);
        }
        // Lets go of the open handle before the key it refers to is deleted by path.
        list.Reset();
        registry::DeleteKey(registry::kCurrentUser, path);
    }
    for (int g = 0; g < kGroupCount; ++g)
        registry::DeleteKey(registry::kCurrentUser, GroupKey(L"GroupSetting", g));
    // The panel-wide values a failed file write left here go too: the file holds them now.
    ScopedKey panel;
    // Opens without creating, so clearing does not make a root key where there was none. Only the
    // values named in the tables go; the root key itself stays.
    if (registry::OpenKey(registry::kCurrentUser, kRegistryRoot, panel.Out()) == registry::kSuccess) {
        for (const NumberField& f : kPanelNumbers)
            registry::DeleteValue(panel.Get(), f.name);
        for (const TextField& f : kPanelTexts)
            registry::DeleteValue(panel.Get(), f.name);
    }
}

// Stores the whole model in the layout ReadRegistryGroups and ReadRegistryPanelValues expect. It
// removes nothing, so SaveLauncherSettings clears the old data first; otherwise subkeys of items
// since deleted would come back at the next load.
void WriteRegistryData(const LauncherModel& model) {
    for (int g = 0; g < kGroupCount; ++g) {
        const LauncherGroup& group = model.groups[g];
        const std::wstring listPath = GroupKey(L"FileList", g);
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            const LauncherItem& item = group.items[i];
            ScopedKey sub;
            // A key that can't be made costs just this item: the rest of the group, its values and
            // the other groups are still written.
            if (registry::CreateKey(registry::kCurrentUser, listPath + L"\\" + item.name, sub.Out()) !=
                registry::kSuccess)
                continue;
            SetText(sub.Get(), L"FileName", item.fileName);
            SetText(sub.Get(), L"CommnadLine", item.commandLine);
            SetText(sub.Get(), L"IconPath", item.iconPath);
            SetNumber(sub.Get(), L"IconResource", item.iconResource);
            // Writes the position in the vector, not `item.index`, which may be out of date after
            // rows were moved. The third item gets Index 2 whatever its field says, and the sort
            // on loading puts it third again.
            SetNumber(sub.Get(), L"Index", static_cast<std::int32_t>(i));
        }
        ScopedKey values;
        if (registry::CreateKey(registry::kCurrentUser, GroupKey(L"GroupSetting", g), values.Out()) !=
            registry::kSuccess)
            continue;
        for (const GroupNumber& f : kGroupNumbers)
            SetNumber(values.Get(), f.name, group.*f.member);
        for (const GroupText& f : kGroupTexts)
            SetText(values.Get(), f.name, group.*f.member);
    }
    ScopedKey panel;
    if (registry::CreateKey(registry::kCurrentUser, kRegistryRoot, panel.Out()) != registry::kSuccess)
        return;
    for (const NumberField& f : kPanelNumbers)
        SetNumber(panel.Get(), f.name, model.settings.*f.member);
    for (const TextField& f : kPanelTexts)
        SetText(panel.Get(), f.name, model.settings.*f.member);
}

// Settles on one store. An accepted file ends the search, a damaged one is used as far as it could
// be read, and with any other result the registry is read.
void LoadLauncherSettings(LauncherModel& model) {
    const FileRead read = ReadSettingsFile(model);
    if (read == FileRead::Accepted)
        return;
    if (read == FileRead::Damaged) {
        std::wstring keptAs;
        // Setting the damaged file aside has to come before the write, which would otherwise
        // replace the very content that is to be kept. `keptAs` receives the name shown to the
        // user.
        if (KeepDamagedSettingsFile(keptAs)) {
            WriteSettingsFile(model); // what read, so the next start shows the same groups
            ShowWarning(text::Format(L"The launcher settings file %ls was damaged. The groups that could be read "
                                     L"are kept; the damaged file was kept as %ls.",
                                     kSettingsFile, keptAs.c_str()));
        } else {
            ShowWarning(text::Format(L"The launcher settings file %ls is damaged. The groups that could be read "
                                     L"are shown; the file could not be kept aside, so it is not written over.",
                                     kSettingsFile));
        }
        // The registry is not consulted after a damaged file: ReadRegistryGroups clears the items
        // of the groups it reads and would throw away those just recovered.
        return;
    }
    ReadRegistryPanelValues(model);
    ReadRegistryGroups(model);
}

void SaveLauncherSettings(const LauncherModel& model, ui::Window* owner) {
    // The file first: the registry copy goes only once the file holds everything, so a failed write
    // loses nothing.
    const bool written = WriteSettingsFile(model);
    // Runs whether or not the file was written. After a failed write the model in memory is still
    // complete, and the next step stores it into the emptied registry, free of leftovers from an
    // earlier save.
    DeleteRegistryData(owner);
    if (!written)
        WriteRegistryData(model);
}

} // namespace launcher
