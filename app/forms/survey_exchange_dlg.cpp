/*
 * Lets the user arrange columns by their display texts, while the settings file and the column set
 * work with fixed field names. The constructor builds the maps between the two; OnInitDialog
 * restores the saved choice and offers the remaining fields. The two buttons move a field from one
 * list to the other, so the order of the selected list is the column order. OnOK translates the
 * selected texts back to names, saves them and then runs the callback.
 */
#include "app/forms/survey_exchange_dlg.h"

#include "app/forms/exchange_settings.h"
#include "app/forms/form_ids.h"
#include "app/map/vector_layer.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/storage/csv/csv_token.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wait_cursor.h"

namespace {

// Without a current coordinate system the job counts as projected, so the fields are shown as
// northing and easting.
bool GeographicJob() {
    JobCoordSystem* system = CsvToken::CurrentJobSystem();
    return system != nullptr && system->IsGeographic();
}

} // namespace

CSurveyExchangeDlg::CSurveyExchangeDlg(const std::wstring& settings, const std::wstring& text, VectorLayer* l,
                                       Callback c, ui::Window* parent)
    : ui::Dialog(IDD_SURVEY_EXCHANGE, parent), settingsFile(settings), textFile(text), layer(l), callback(c),
      columns_(CsvToken::CreatePointExportTokens()) {
    const bool geographic = GeographicJob();
    // Only the display text depends on the job: "Y" is shown as latitude or northing, "X" as
    // longitude or easting. The names stay the same, so saved settings do not depend on the kind
    // of job.
    const std::pair<const wchar_t*, int> shown[] = {
        {L"Id", IDS_FIELD_ID},
        {L"Description", IDS_FIELD_DESCRIPTION},
        {L"Y", geographic ? IDS_FIELD_LATITUDE : IDS_FIELD_NORTHING},
        {L"X", geographic ? IDS_FIELD_LONGITUDE : IDS_FIELD_EASTING},
        {L"Z", IDS_FIELD_ALTITUDE},
        {L"Satellites", IDS_FIELD_SATELLITES},
        {L"PDOP", IDS_FIELD_PDOP},
        {L"Status", IDS_FIELD_STATUS},
        {L"HRMS", IDS_FIELD_HRMS},
        {L"VRMS", IDS_FIELD_VRMS},
        {L"Date", IDS_FIELD_DATE},
        {L"Time", IDS_FIELD_TIME},
        {L"Occupation time", IDS_FIELD_OCCUPATION},
        {kNotUsedField, IDS_FIELD_NOT_USED},
    };
    for (const auto& [name, id] : shown) {
        nameToDisplay_[name] = ui::LoadString(id);
        displayToName_[ui::LoadString(id)] = name;
    }
    // Settings saved in a job of the other kind still read back.
    displayToName_[ui::LoadString(IDS_FIELD_LATITUDE)] = L"Y";
    displayToName_[ui::LoadString(IDS_FIELD_NORTHING)] = L"Y";
    displayToName_[ui::LoadString(IDS_FIELD_LONGITUDE)] = L"X";
    displayToName_[ui::LoadString(IDS_FIELD_EASTING)] = L"X";
    separators_[ui::LoadString(IDS_SEPARATOR_TAB)] = L'\t';
    separators_[ui::LoadString(IDS_SEPARATOR_SEMICOLON)] = L';';
    separators_[ui::LoadString(IDS_SEPARATOR_COMMA)] = L',';
    separators_[ui::LoadString(IDS_SEPARATOR_SPACE)] = L' ';

    OnCommand(IDC_EXCHANGE_ADD, [this] { MoveToSelected(); });
    OnCommand(IDC_EXCHANGE_REMOVE, [this] { MoveToAvailable(); });
}

// Defined here because the header only forward-declares ColumnSet, and unique_ptr needs the
// complete type to delete it.
CSurveyExchangeDlg::~CSurveyExchangeDlg() = default;

std::wstring CSurveyExchangeDlg::DisplayOf(const std::wstring& name) const {
    auto found = nameToDisplay_.find(name);
    return found != nameToDisplay_.end() ? found->second : std::wstring();
}

std::wstring CSurveyExchangeDlg::NameOf(const std::wstring& display) const {
    auto found = displayToName_.find(display);
    return found != displayToName_.end() ? found->second : std::wstring();
}

bool CSurveyExchangeDlg::OnInitDialog() {
    Attach(IDC_EXCHANGE_AVAILABLE, available_);
    Attach(IDC_EXCHANGE_SELECTED, selected_);
    Attach(IDC_EXCHANGE_SEPARATOR, separator_);
    // The map is sorted by label, so the box is too, and entry 0, the default, is the first label
    // in that order, not the first one added in the constructor.
    for (const auto& entry : separators_)
        separator_.AddString(entry.first);
    separator_.SetCurSel(0);

    ExchangeSettings settings;
    // If the settings cannot be read, the selected list stays empty and the default separator
    // stays chosen.
    if (ReadExchangeSettings(settingsFile, settings)) {
        for (int i = 0; i < separator_.GetCount(); ++i) {
            const std::wstring& shown = separator_.GetLBText(i);
            // The saved separator is compared as a one-character string; a line that matches none
            // of the four keeps the default.
            if (settings.separatorLine == std::wstring(1, separators_[shown]))
                separator_.SetCurSel(i);
        }
        for (const std::wstring& name : settings.names)
            selected_.AddString(DisplayOf(name));
    }
    const bool geographic = GeographicJob();
    // The coordinate pair follows the job's custom: latitude (Y) then longitude (X) in a
    // geographic job, easting (X) then northing (Y) otherwise.
    const wchar_t* order[] = {L"Id",
                              geographic ? L"Y" : L"X",
                              geographic ? L"X" : L"Y",
                              L"Z",
                              L"Satellites",
                              L"PDOP",
                              L"Status",
                              L"HRMS",
                              L"VRMS",
                              L"Date",
                              L"Time",
                              L"Occupation time"};
    // Offers a field only if the restored selection does not hold it already, so it cannot be
    // picked twice.
    auto offer = [this](const std::wstring& name) {
        const std::wstring shown = DisplayOf(name);
        if (selected_.FindStringExact(-1, shown) < 0)
            available_.AddString(shown);
    };
    offer(order[0]);
    offer(L"Description");
    // Starts at 1 because Id was offered above, to let Description come second.
    for (std::size_t i = 1; i < std::size(order); ++i)
        offer(order[i]);
    // Added without the check: "not used" may fill several columns, so it stays on offer even when
    // already selected.
    available_.AddString(DisplayOf(kNotUsedField));
    return ui::Dialog::OnInitDialog();
}

void CSurveyExchangeDlg::MoveToSelected() {
    const int index = available_.GetCurSel();
    if (index < 0)
        return;
    const std::wstring shown = available_.GetText(index);
    selected_.AddString(shown);
    // "Not used" stays available for the next column to skip; MoveToAvailable in turn drops it
    // without adding it back, so the available list keeps a single entry.
    if (NameOf(shown) != kNotUsedField)
        available_.DeleteString(index);
}

void CSurveyExchangeDlg::MoveToAvailable() {
    const int index = selected_.GetCurSel();
    if (index < 0)
        return;
    const std::wstring shown = selected_.GetText(index);
    selected_.DeleteString(index);
    if (NameOf(shown) != kNotUsedField)
        available_.AddString(shown);
}

void CSurveyExchangeDlg::OnOK() {
    // A typed separator that is none of the four would write character 0 between the columns.
    auto separator = separators_.find(separator_.GetText());
    if (separator == separators_.end()) {
        ui::MessageBoxById(IDS_EXCHANGE_BAD_SEPARATOR);
        return;
    }
    ExchangeSettings settings;
    settings.separatorLine = std::wstring(1, separator->second);
    SurveyColumns columns;
    for (int i = 0; i < selected_.GetCount(); ++i) {
        const std::wstring name = NameOf(selected_.GetText(i));
        // The pointers come from columns_, a member, which outlives the callback below.
        columns.push_back(&columns_->Find(name));
        settings.names.push_back(name);
    }
    // When the settings cannot be written, the exchange does not run and the dialog stays open.
    if (!WriteExchangeSettings(settingsFile, settings))
        return;
    ui::WaitCursor wait;
    // Without a callback or a layer nothing is exchanged: the count is 0 and the dialog still ends
    // with IdOk.
    recordCount_ = callback != nullptr && layer != nullptr
                       ? callback(layer->GetStorage(), textFile, separator->second, columns)
                       : 0;
    EndDialog(ui::IdOk);
}
