// The program's own "New" dialog for naming a file about to be made: a name, a location (main
// memory or a storage card), a folder directly below it and a type from the caller's list. Save
// checks the name, asks before replacing an existing file and hands back the full path and the
// type's index; the dialog itself makes and deletes nothing.
#pragma once

#include "app/forms/save_dialog_rules.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"

#include <string>
#include <vector>

class CSaveDialog : public ui::Dialog {
public:
    CSaveDialog(const std::wstring& caption, const std::wstring& typeList, const std::wstring& initialFolder = {},
                ui::Window* parent = nullptr);

    const std::wstring& GetPathName() const { return path_; }
    int GetTypeIndex() const { return typeIndex_; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // The path from the controls as they stand.
    virtual std::wstring BuildPathName();
    virtual void OnLocationChanged();
    virtual void OnCreateFolder() {}
    virtual void OnFolderChanged() {}

protected:
    std::wstring LocationPath();
    std::wstring ChosenFolder();
    void FillFolders();

    ui::ComboBox location_, folder_, type_;
    std::vector<SaveType> types_;
    std::wstring caption_, initialFolder_, mainMemory_, noFolder_, documents_;
    std::wstring path_;
    int typeIndex_ = 0;
    bool keyboardOpen_ = false;
};

// Names a folder below `parentPath` (which ends with a backslash) and makes it; IdOk means the
// folder exists, made now or accepted as already there. With the large keyboard on, the keyboard
// opens at once and its OK or Cancel is the dialog's.
class CCreateFolderDlg : public ui::Dialog {
public:
    CCreateFolderDlg(const std::wstring& defaultName, const std::wstring& parentPath, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;
    const std::wstring& GetName() const { return name_; }

private:
    std::wstring parentPath_, name_;
    bool keyboardOpen_ = false;
};
