/*
 * Shows a horizontal datum as a name and nine numbers and holds the entries until the sheet
 * collects them. Initialisation fills the numbers from the datum, or from defaults for a new
 * system, and a pick in the combo refills them from the first listed system that uses that datum.
 * Leaving the page compares name and numbers with the last ones loaded and refuses a changed
 * definition whose name is taken. For that comparison to work, both loads from a datum are
 * followed by RememberValues, while loading the defaults is not.
 */
#include "app/coordsys/datum_page.h"

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/horizontal_datum.h"
#include "app/coordsys/page_fields.h"
#include "app/coordsys/system_names.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace {

constexpr int kCombo = 1008;
constexpr int kNameField = 1009;
constexpr int kEllipsoidGroup = 1021;
// The value fields in the order of CPage2Datum::Value.
constexpr int kValueIds[CPage2Datum::ValueCount] = {1011, 1012, 1013, 1015, 1014, 1016, 1017, 1018, 1019};
// Ranges; the shift is unlimited.
struct Range {
    bool limited;
    double min, max;
};
// Indexed by Value like kValueIds, so a new value needs its entry at the same position in both
// tables. The id order is not numeric: DY is field 1015 and DZ is 1014.
constexpr Range kRanges[CPage2Datum::ValueCount] = {{true, 6377000, 6379000}, {true, 290, 310}, {false, 0, 0},
                                                    {false, 0, 0},             {false, 0, 0},    {true, -60, 60},
                                                    {true, -60, 60},           {true, -60, 60},  {true, -100, 100}};
// The fields the large keyboard serves; the lower ones are DY, DZ, RY, RZ and the scale.
const coordsys::PageFields kFields{{kNameField, 1011, 1012, 1013, 1015, 1014, 1016, 1017, 1018, 1019},
                                   {1015, 1014, 1017, 1018, 1019},
                                   kCombo};

} // namespace

CPage2Datum::CPage2Datum() : CScrollPropertyPage(IDD_DATUM_PAGE) {
    OnNotify(kCombo, ui::Notify::CloseUp, [this] { OnCloseupDatum(); });
}

// OnKillActive compares against this snapshot with exact equality, so it must be taken right after
// a load, before the user can edit.
void CPage2Datum::RememberValues() {
    for (int i = 0; i < ValueCount; ++i)
        remembered[i] = values[i];
}

// Starts from the WGS 84 ellipsoid with a zero shift. The snapshot stays as it was: for a new
// system it is still all zeros, so 6378137 differs from 0 and the name check runs when the page is
// left.
void CPage2Datum::LoadNewValues() {
    ellipsoidTitle = ui::LoadString(IDS_ELLIPSOID_PARAMETERS);
    for (double& value : values)
        value = 0.0;
    values[SemiMajorAxis] = 6378137.0;
    values[InverseFlattening] = 298.257223563;
}

void CPage2Datum::LoadValues(const CS_HorizontalDatum& from) {
    // A datum without an ellipsoid leaves the axis and flattening at the values they had before.
    if (const CS_Ellipsoid* ellipsoid = from.GetEllipsoid()) {
        values[SemiMajorAxis] = ellipsoid->GetSemiMajorAxis();
        values[InverseFlattening] = ellipsoid->GetInverseFlattening();
    }
    const CS_WGS84ConversionInfo* shift = from.GetWGS84Parameters();
    values[DX] = shift->Dx;
    values[DY] = shift->Dy;
    values[DZ] = shift->Dz;
    values[RX] = shift->Ex;
    values[RY] = shift->Ey;
    values[RZ] = shift->Ez;
    values[Scale] = shift->Ppm;
}

bool CPage2Datum::OnInitDialog() {
    if (datum == nullptr)
        return false;
    // A new system is named through the combo, so the plain name field is hidden.
    if (isNew) {
        if (ui::Control* field = Item(kNameField))
            field->Show(false);
        LoadNewValues();
    } else {
        datumName = datum->GetName();
        nameText = datumName;
        ellipsoidTitle = ui::LoadString(IDS_ELLIPSOID_TITLE);
        const std::wstring parameters = ui::LoadString(IDS_ELLIPSOID_PARAMETERS);
        const CS_Ellipsoid* ellipsoid = datum->GetEllipsoid();
        // A delivered system shows its ellipsoid's own name behind the prefix, unless that name is
        // just the general parameter text. User systems get the general text alone, since their
        // numbers can be edited freely.
        if (predefined && ellipsoid != nullptr && parameters != ellipsoid->GetName())
            ellipsoidTitle += ellipsoid->GetName();
        else
            ellipsoidTitle = parameters;
        LoadValues(*datum);
        RememberValues();
        // One of the two name controls stays visible: the read-only edit for a delivered system,
        // the combo for a user system.
        if (ui::Control* hidden = Item(predefined ? kCombo : kNameField))
            hidden->Show(false);
        for (int id : {kNameField, 1011, 1012, 1013, 1015, 1014, 1016, 1017, 1018, 1019})
            if (auto* edit = ItemAs<ui::Edit>(id))
                edit->SetReadOnly(predefined);
    }
    CScrollPropertyPage::OnInitDialog();
    auto* combo = ItemAs<ui::ComboBox>(kCombo);
    if ((isNew || !predefined) && combo != nullptr) {
        // Several systems can share a datum, so each name is added once. "NEW" comes after the
        // listed names and guarantees that the list has an entry to select.
        combo->ResetContent();
        // Whole names: "ED50" is listed beside "ED50-Dk".
        auto add = [combo](const std::wstring& name) {
            if (!name.empty() && combo->FindStringExact(-1, name) < 0)
                combo->AddString(name);
        };
        if (systemList != nullptr)
            for (const std::wstring& entry : *systemList)
                add(coordsys::ListDatumName(entry));
        add(coordsys::kNewDatumName);
        // An empty or unlisted name gives -1 and falls back to entry 0.
        const int chosen = datumName.empty() ? -1 : combo->FindStringExact(-1, datumName);
        combo->SetCurSel(chosen >= 0 ? chosen : 0);
    }
    coordsys::BindPageFieldFocus(*this, kFields, [this](bool lower) { SetScrollDownOnPanel(lower); });
    CreateScrollBar();
    return true;
}

void CPage2Datum::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, kNameField, nameText);
    ui::DdvMaxChars(dx, nameText, 128);
    ui::DdxText(dx, kEllipsoidGroup, ellipsoidTitle);
    ui::DdvMaxChars(dx, ellipsoidTitle, 128);
    for (int i = 0; i < ValueCount; ++i) {
        ui::DdxText(dx, kValueIds[i], values[i]);
        // The three shift lengths accept any number. The other six values are held to their range,
        // for example a rotation of 60 passes and 61 does not.
        if (kRanges[i].limited)
            ui::DdvMinMax(dx, values[i], kRanges[i].min, kRanges[i].max);
    }
}

// Runs when the combo's list closes. "NEW" brings back the defaults; another name is looked up in
// the system list and its numbers replace those on the page.
void CPage2Datum::OnCloseupDatum() {
    auto* combo = ItemAs<ui::ComboBox>(kCombo);
    if (combo == nullptr || combo->GetCurSel() < 0)
        return;
    datumName = combo->GetLBText(combo->GetCurSel());
    if (datumName == coordsys::kNewDatumName) {
        LoadNewValues();
        UpdateData(false);
        return;
    }
    if (systemList == nullptr)
        return;
    // The list holds whole systems as WKT, not datums, so the first system with the chosen datum
    // name is built and its datum read. The loop ends there even if building fails, in which case
    // the numbers stay as they were.
    for (const std::wstring& entry : *systemList) {
        if (coordsys::ListDatumName(entry) != datumName)
            continue;
        CTULMCoordinateSystemFactory factory;
        const CS_CoordinateSystem* system = nullptr;
        {
            // The library lock covers just the parsing and is released before the transformation
            // starts.
            CTULMLibraryLock lock;
            system = factory.CreateFromWKT(entry.c_str());
        }
        if (system != nullptr) {
            CKRAVCoordinateSystem transformation;
            if (transformation.StartTransfo(system) != 0)
                if (const CS_HorizontalDatum* found = HorizontalDatumOf(transformation.GetHorizontalSystem())) {
                    // The datum comes from the local transformation, so its name and numbers are
                    // copied before StopTransfo. Remembering them lets a picked datum pass
                    // unedited: choosing "ED50" and leaving is accepted, but changing DX
                    // afterwards makes the name check refuse it.
                    datumName = found->GetName();
                    ellipsoidTitle = ui::LoadString(IDS_ELLIPSOID_PARAMETERS);
                    LoadValues(*found);
                    RememberValues();
                }
            transformation.StopTransfo();
        }
        UpdateData(false);
        return;
    }
}

// Tells whether a changed definition may not carry this name. A match with a delivered system
// always counts, and for a new system so does a match with a user system. An existing user system
// may match once, which is its own entry; a second user match means another system has the name.
bool CPage2Datum::NameInUse() const {
    const size_t entries = systemList != nullptr ? systemList->size() : 0;
    if (datumName == coordsys::kNewDatumName)
        return entries > 0;
    int userMatches = 0;
    for (size_t i = 0; i < entries; ++i) {
        const std::wstring& entry = (*systemList)[i];
        if (coordsys::ListDatumName(entry) != datumName)
            continue;
        // User systems carry this marker in their WKT name. The WKT keyword stands before the
        // bracket, so a marker at position 0 is not taken as a user entry.
        const size_t user = entry.find(L"[\"USER/");
        if (user == std::wstring::npos || user == 0 || isNew || ++userMatches > 1)
            return true;
    }
    return false;
}

bool CPage2Datum::PreTranslateInput(const ui::InputEvent& event) {
    return coordsys::PageFieldInput(*this, kFields, event, keyboardOpen_) || CScrollPropertyPage::PreTranslateInput(event);
}

bool CPage2Datum::OnKillActive() {
    // Lowers the input panel, then takes the values.
    if (!CScrollPropertyPage::OnKillActive())
        return false;
    // A delivered system cannot be edited here, so it needs no name check and its datumName stays
    // untouched.
    if (!isNew && predefined)
        return true;
    const std::wstring previous = datumName;
    // Reads the text rather than the selection, because the user may have typed a name that is not
    // in the list.
    if (auto* combo = ItemAs<ui::ComboBox>(kCombo))
        datumName = combo->GetText();
    bool unchanged = datumName == previous;
    for (int i = 0; i < ValueCount && unchanged; ++i)
        unchanged = values[i] == remembered[i];
    // Returning false after the warning keeps the user on this page.
    if (unchanged || !NameInUse())
        return true;
    ui::MessageBox(ui::LoadString(IDS_DATUM_IN_USE), ui::MbIconWarning | ui::MbOk, L"Warning");
    return false;
}

void CPage2Datum::OnOK() {
    // Stays false for a delivered system, so the sheet writes nothing into its datum even after
    // OK.
    accepted = isNew || !predefined;
    ui::PropertyPage::OnOK();
}

void CPage2Datum::OnCancel() {
    accepted = false;
    ui::PropertyPage::OnCancel();
}
