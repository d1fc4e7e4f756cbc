// The columns and separator of a survey text exchange: the user moves fields from the available
// list to the selected one in column order and picks the separator; OK saves the choice in the
// settings file and runs the exchange (import or export) with it. The choice of the last exchange
// of the same direction is where the next one starts.
#pragma once

#include "app/forms/survey_text_exchange.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"

#include <map>
#include <memory>
#include <string>

class VectorLayer;
namespace CsvToken {
class ColumnSet;
}

class CSurveyExchangeDlg : public ui::Dialog {
public:
    using Callback = int (*)(VectorStorage* storage, const std::wstring& path, wchar_t separator,
                             const SurveyColumns& columns);
    CSurveyExchangeDlg(const std::wstring& settingsFile, const std::wstring& textFile, VectorLayer* layer,
                       Callback callback, ui::Window* parent = nullptr);
    ~CSurveyExchangeDlg() override;

    int GetRecordCount() const { return recordCount_; }

    bool OnInitDialog() override;
    void OnOK() override;
    // "->" and "<-".
    void MoveToSelected();
    void MoveToAvailable();

    // A field's display text and back; empty for an unknown one.
    std::wstring DisplayOf(const std::wstring& name) const;
    std::wstring NameOf(const std::wstring& display) const;

    const std::wstring settingsFile, textFile;
    VectorLayer* const layer;
    const Callback callback;

private:
    ui::ListBox available_, selected_;
    ui::ComboBox separator_;
    std::map<std::wstring, std::wstring> nameToDisplay_, displayToName_;
    std::map<std::wstring, wchar_t> separators_;
    std::unique_ptr<CsvToken::ColumnSet> columns_;
    int recordCount_ = 0;
};
