/*
 * Turns the choice in three cascading combo boxes and a vertical-datum box into the running
 * coordinate system of a job. Init fills the boxes from the catalogue, and the close-up handlers
 * keep the lower boxes in step with the upper ones. CommitSelection matches the shown texts to a
 * catalogue entry and passes its WKT, through the catalogue's selected WKT, to
 * ApplySelectedSystem, which parses it, puts the object into the record and restarts the
 * transformation. New and Cancel enter at that same step with another WKT. A failed start leaves
 * system_ null, so later code has to test for that.
 */
#include "app/coordsys/system_chooser.h"

#include <cmath>

#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/geoid_list.h"
#include "app/coordsys/horizontal_datum.h"
#include "app/coordsys/system_names.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/win_thread.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

using namespace coordsys;

namespace {

// The object's WKT copied out of the buffer its class shares.
std::wstring WktOf(const CS_Info* object) {
    // The lock outlasts the copy: the returned string is built before the locals are destroyed, so
    // no other holder of this lock can change the shared buffer in between.
    CTULMLibraryLock lock;
    const wchar_t* text = object != nullptr ? object->GetWKT(nullptr) : nullptr;
    return text != nullptr ? std::wstring(text) : std::wstring();
}

// Returns the index of the entry, or -1 with the box's selection left as it was; callers take -1
// as "not offered".
int SelectWhole(ui::ComboBox* box, const std::wstring& text) {
    if (box == nullptr || text.empty())
        return -1;
    const int index = box->FindStringExact(-1, text);
    if (index >= 0)
        box->SetCurSel(index);
    return index;
}

void AddIfAbsent(ui::ComboBox* box, const std::wstring& text) {
    if (box != nullptr && !text.empty() && box->FindStringExact(-1, text) < 0)
        box->AddString(text);
}

std::wstring SelectedText(const ui::ComboBox* box) {
    if (box == nullptr)
        return {};
    const int index = box->GetCurSel();
    return index < 0 ? std::wstring() : box->GetLBText(index);
}

} // namespace

// Holds the record's transformation lock, when it has one, for one step.
class SystemChooser::RecordLock {
public:
    // The pointer is fetched once and kept, so Enter and Leave go to the same lock. For a record
    // without one, both steps do nothing.
    explicit RecordLock(JobCoordSystem& record) : lock_(record.TransformationLock()) {
        if (lock_ != nullptr)
            lock_->Enter();
    }
    ~RecordLock() {
        if (lock_ != nullptr)
            lock_->Leave();
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    CriticalSection* lock_;
};

SystemChooser::SystemChooser(JobCoordSystem& record, int distUnits, bool readOnly)
    : record_(record), readOnly_(readOnly), distUnits_(distUnits) {
    // The three pointers are read under one lock so that they belong to the same state of the
    // record. Transformation and factory may be null; ApplySelectedSystem then creates its own.
    RecordLock lock(record_);
    system_ = record_.SystemObject();
    transformation_ = record_.Transformation();
    factory_ = record_.Factory();
}

// Defined here because the header just forward-declares the classes its unique_ptr members delete,
// and deletion needs the full types.
SystemChooser::~SystemChooser() = default;

// Translates the shown text back: the box shows latitude/longitude with the resource text, while
// catalogue names use kLatitudeLongitude. A negative index gives an empty text.
std::wstring SystemChooser::ProjectionText(int index) const {
    const std::wstring text = projection_ != nullptr && index >= 0 ? projection_->GetLBText(index) : std::wstring();
    return text == latLonText_ ? std::wstring(kLatitudeLongitude) : text;
}

std::wstring SystemChooser::ComposedChoice(const std::wstring& g, const std::wstring& d, const std::wstring& p) const {
    std::wstring full = ShortenWgs84Name(g + L"/" + d + L"/" + p);
    // A geographic choice is looked up under two levels: `G`, `D` and latitude/longitude give
    // `G/D`, while a projection `P` gives `G/D/P`.
    const size_t latLon = full.find(kLatitudeLongitude);
    if (latLon != std::wstring::npos && latLon > 0)
        full = g + L"/" + d;
    return full;
}

void SystemChooser::Init(ui::Dialog& form, const std::wstring& predefinedPath, const std::wstring& userPath) {
    auto box = [&form](int id) { return form.ItemAs<ui::ComboBox>(id); };
    group_ = box(IDC_CS_GROUP);
    datum_ = box(IDC_CS_DATUM);
    projection_ = box(IDC_CS_PROJECTION);
    vertical_ = box(IDC_CS_VERTICAL);
    ellipsoidText_ = ui::LoadString(IDS_ELLIPSOID);
    latLonText_ = ui::LoadString(IDS_LATITUDE_LONGITUDE);
    // A missing resource must not leave these texts empty: ProjectionText would then take an empty
    // box text for latitude/longitude.
    if (ellipsoidText_.empty())
        ellipsoidText_ = kEllipsoidDatum;
    if (latLonText_.empty())
        latLonText_ = kLatitudeLongitude;

    catalogue_.SetIncoming(system_ != nullptr ? WktOf(system_) : std::wstring());
    catalogue_.Load(predefinedPath, userPath);
    const std::wstring& incoming = catalogue_.Incoming();

    if (group_ != nullptr) {
        group_->ResetContent();
        std::wstring previous;
        for (const std::wstring& entry : catalogue_.List()) {
            const std::wstring name = GetSystemName(entry);
            if (name.empty())
                continue;
            const std::wstring g = ListedGroup(name);
            if (g != previous)
                AddIfAbsent(group_, g);
            previous = g;
        }
    }
    if (!incoming.empty()) {
        const std::wstring name = GetSystemName(incoming);
        // Each box is filled from the selection of the one above, so the order is select group,
        // fill datums, select datum, fill projections. With an unknown group, datumSel_ stays at
        // its initial -1, which leads to the fallback below.
        groupSel_ = SelectWhole(group_, GetGroupLevel(name));
        if (groupSel_ < 0) {
            groupSel_ = 0;
        } else {
            FillDatumCombo();
            datumSel_ = SelectWhole(datum_, GetDatumLevel(name));
            if (datumSel_ >= 0) {
                FillProjectionCombo();
                const std::wstring p = GetProjectionLevel(name);
                projectionSel_ = SelectWhole(projection_, p == kLatitudeLongitude ? latLonText_ : p);
            }
        }
    }
    // When one level of the job's system is not offered, all three boxes go to their first entries
    // instead of showing a mixed choice.
    if (groupSel_ < 0 || datumSel_ < 0 || projectionSel_ < 0) {
        groupSel_ = 0;
        if (group_ != nullptr)
            group_->SetCurSel(0);
        FillDatumCombo();
        FillProjectionCombo();
    }
    datumSel_ = datum_ != nullptr ? datum_->GetCurSel() : -1;
    projectionSel_ = projection_ != nullptr ? projection_->GetCurSel() : -1;
    lastDatumText_ = SelectedText(datum_);

    verticalDatumName_ = coordsys::VerticalDatumName(incoming, verticalDatumName_);
    FillVerticalDatumCombo();
    ChooseVerticalDatum(verticalDatumName_);
}

void SystemChooser::FillVerticalDatumCombo() {
    if (vertical_ == nullptr)
        return;
    vertical_->ResetContent();
    for (const wchar_t* model : kBuiltInGeoids)
        vertical_->AddString(model);
    vertical_->AddString(ellipsoidText_);
    for (const std::wstring& entry : GeoidFileEntries())
        vertical_->AddString(entry);
}

void SystemChooser::ChooseVerticalDatum(const std::wstring& name) {
    bool geoid = false;
    for (const wchar_t* model : kBuiltInGeoids)
        geoid = geoid || name == model;
    if (!geoid)
        for (const std::wstring& entry : GeoidFileEntries())
            geoid = geoid || name == entry;
    // The name must be a listed geoid and also be present in the box. The geoid branch leaves
    // verticalDatumName_ to the caller; the other one resets it to the ellipsoid.
    if (geoid && vertical_ != nullptr && vertical_->FindStringExact(-1, name) >= 0) {
        geoidFlag_ = true;
        SelectWhole(vertical_, name);
    } else {
        geoidFlag_ = false;
        SelectWhole(vertical_, ellipsoidText_);
        verticalDatumName_ = kEllipsoidDatum;
    }
}

void SystemChooser::FillDatumCombo() {
    if (group_ == nullptr || datum_ == nullptr)
        return;
    groupSel_ = group_->GetCurSel();
    if (groupSel_ < 0)
        return;
    datum_->ResetContent();
    const std::wstring g = group_->GetLBText(groupSel_);
    std::wstring previous;
    for (const std::wstring& entry : catalogue_.List()) {
        const std::wstring name = GetSystemName(entry);
        if (name.empty() || ListedGroup(name) != g)
            continue;
        const std::wstring d = g == kWgs84Group ? std::wstring(kWgs84Name) : GetDatumLevel(name);
        if (d != previous)
            AddIfAbsent(datum_, d);
        previous = d;
    }
    datum_->SetCurSel(0);
}

void SystemChooser::FillProjectionCombo() {
    if (group_ == nullptr || datum_ == nullptr || projection_ == nullptr)
        return;
    groupSel_ = group_->GetCurSel();
    datumSel_ = datum_->GetCurSel();
    if (groupSel_ < 0 || datumSel_ < 0)
        return;
    projection_->ResetContent();
    const std::wstring g = group_->GetLBText(groupSel_);
    const std::wstring d = datum_->GetLBText(datumSel_);
    std::wstring previous;
    // Latitude/longitude is offered here even when no entry is geographic, because CommitSelection
    // can derive such a system from another entry of the group and datum. For UTM, UPS and the
    // user group it appears just when an entry has it.
    if (g != L"UTM" && g != L"UPS" && g != kUserGroup) {
        projection_->AddString(latLonText_);
        previous = kLatitudeLongitude;
    }
    const std::wstring gd = g + L"/" + d;
    for (const std::wstring& entry : catalogue_.List()) {
        const std::wstring name = GetSystemName(entry);
        if (name.empty() || GetGroupAndDatumLevels(name) != gd)
            continue;
        const std::wstring p = GetProjectionLevel(name);
        if (p != previous)
            AddIfAbsent(projection_, p == kLatitudeLongitude ? latLonText_ : p);
        previous = p;
    }
    // projectionSel_ is not updated here, unlike groupSel_ and datumSel_, so callers read it back
    // from the box.
    projection_->SetCurSel(0);
}

void SystemChooser::OnGroupCloseUp() {
    FillDatumCombo();
    FillProjectionCombo();
    projectionSel_ = projection_ != nullptr ? projection_->GetCurSel() : -1;
    // Remembered so that OnDatumCloseUp recognises a box closed without a change and keeps the
    // projection.
    lastDatumText_ = SelectedText(datum_);
    UpdateVerticalDatumFromUserSystem();
}

void SystemChooser::OnDatumCloseUp() {
    if (group_ == nullptr || datum_ == nullptr || projection_ == nullptr)
        return;
    groupSel_ = group_->GetCurSel();
    datumSel_ = datum_->GetCurSel();
    const std::wstring d = SelectedText(datum_);
    if (d == lastDatumText_)
        return;
    lastDatumText_ = d;
    // The old projection has to be read before the box is refilled. Going from datum `D1` to `D2`
    // with `P` chosen looks up `G/D2/P`: if it is listed, `P` is selected again, otherwise the
    // first projection stands.
    projectionSel_ = projection_->GetCurSel();
    const std::wstring p = ProjectionText(projectionSel_);
    const std::wstring full = ComposedChoice(SelectedText(group_), d, p);
    const bool listed = catalogue_.FindByName(full) >= 0;
    FillProjectionCombo();
    if (listed) {
        // The previous projection stays chosen where the new datum has it.
        const int kept = SelectWhole(projection_, p == kLatitudeLongitude ? latLonText_ : p);
        if (kept >= 0)
            projectionSel_ = kept;
    }
    projectionSel_ = projection_->GetCurSel();
    UpdateVerticalDatumFromUserSystem();
}

void SystemChooser::OnProjectionCloseUp() {
    projectionSel_ = projection_ != nullptr ? projection_->GetCurSel() : -1;
    UpdateVerticalDatumFromUserSystem();
}

// verticalDatumName_ stays unchanged on purpose: ApplySelectedSystem compares it with the text in
// the box, and the difference is what makes the new choice take effect.
void SystemChooser::OnVerticalDatumCloseUp() {
    geoidFlag_ = SelectedText(vertical_) != ellipsoidText_;
}

void SystemChooser::UpdateVerticalDatumFromUserSystem() {
    // User entries bring their own vertical datum, so the box follows them; for other groups the
    // vertical choice stays as it is.
    if (group_ == nullptr || groupSel_ < 0 || group_->GetLBText(groupSel_) != kUserGroup)
        return;
    const std::wstring d = datumSel_ >= 0 ? datum_->GetLBText(datumSel_) : std::wstring();
    const int entry = catalogue_.FindByName(ComposedChoice(kUserGroup, d, ProjectionText(projectionSel_)));
    if (entry < 0)
        return;
    verticalDatumName_ = coordsys::VerticalDatumName(catalogue_.List()[static_cast<size_t>(entry)], verticalDatumName_);
    if (verticalDatumName_ != kEllipsoidDatum) {
        geoidFlag_ = true;
        SelectWhole(vertical_, verticalDatumName_);
    } else {
        geoidFlag_ = false;
        SelectWhole(vertical_, ellipsoidText_);
    }
}

bool SystemChooser::CommitSelection() {
    predefined_ = true;
    if (group_ == nullptr || datum_ == nullptr || projection_ == nullptr)
        return false;
    groupSel_ = group_->GetCurSel();
    datumSel_ = datum_->GetCurSel();
    projectionSel_ = projection_->GetCurSel();
    if (groupSel_ < 0 || datumSel_ < 0 || projectionSel_ < 0)
        return false;
    const std::wstring g = group_->GetLBText(groupSel_);
    const std::wstring d = datum_->GetLBText(datumSel_);
    const std::wstring p = ProjectionText(projectionSel_);
    const std::wstring gd = g + L"/" + d;
    const std::wstring full = ShortenWgs84Name(gd + L"/" + p);
    std::wstring& selected = catalogue_.Selected();
    // A geographic choice uses the first entry of its group and datum as the source: with just
    // `G/D/P` listed, `G/D` is derived from it. The default system takes the other branch because
    // it is listed under its own short name.
    if (p == kLatitudeLongitude && full != kWgs84Name) {
        const int entry = catalogue_.FindByGroupAndDatum(gd);
        if (entry < 0)
            return false;
        selected = catalogue_.List()[static_cast<size_t>(entry)];
        if (GetSystemName(selected) != gd)
            selected = DeriveGeographicWkt(selected, gd);
    } else {
        const int entry = catalogue_.FindByName(full);
        if (entry < 0)
            return false;
        selected = catalogue_.List()[static_cast<size_t>(entry)];
    }
    if (g == kUserGroup && !readOnly_)
        predefined_ = false;
    selected = RadiansToDegrees(selected);
    return ApplySelectedSystem();
}

// Takes no lock itself: callers hold the record's lock, and transformation_ and system_ must be
// set. StartTransfo reports success with a nonzero value. On failure the object is released and
// the record cleared, so neither side keeps a pointer to a system that did not start.
bool SystemChooser::WriteBackAndRestart() {
    record_.SetSystemObject(system_);
    transformation_->StopTransfo();
    if (transformation_->StartTransfo(system_) != 0)
        return true;
    system_->Release();
    system_ = nullptr;
    record_.SetSystemObject(nullptr);
    return false;
}

bool SystemChooser::ApplyVerticalDatum(const std::wstring& vdatum) {
    // Having nothing to change counts as success: a system that is not compound, has no vertical
    // datum or already carries the wanted name is not restarted.
    if (system_ == nullptr || system_->GetObjectType() != TULM_COMPOUND_CS)
        return true;
    const auto* vertical = dynamic_cast<const CS_VerticalCoordinateSystem*>(transformation_->GetVerticalSystem());
    const CS_VerticalDatum* datum = vertical != nullptr ? vertical->GetVerticalDatum() : nullptr;
    if (datum == nullptr || vdatum == datum->GetName())
        return true;
    // The library's objects are changed in place, as the engine reads them when it starts.
    auto* editable = const_cast<CTULMVerticalDatum*>(dynamic_cast<const CTULMVerticalDatum*>(datum));
    if (editable == nullptr)
        return true;
    // Type and name have to change together, 2002 for the ellipsoid and 2005 for any other choice;
    // one restart then takes up both.
    editable->SetDatumType(vdatum == kEllipsoidDatum ? 2002 : 2005);
    editable->SetName(vdatum.c_str());
    verticalDatumName_ = vdatum;
    return WriteBackAndRestart();
}

bool SystemChooser::ApplySelectedSystem() {
    ui::WaitCursor wait;
    if (factory_ == nullptr) {
        ownFactory_ = std::make_unique<CTULMCoordinateSystemFactory>();
        factory_ = ownFactory_.get();
    }
    const std::wstring vdatum = geoidFlag_ ? SelectedText(vertical_) : std::wstring(kEllipsoidDatum);
    const std::wstring& selected = catalogue_.Selected();
    const std::wstring selectedName = GetSystemName(selected);
    RecordLock lock(record_);
    // With the same name and vertical datum, parsing and restarting are skipped. The distance unit
    // is still checked, because neither name tells anything about it.
    if (system_ != nullptr && selectedName == system_->GetName() && vdatum == verticalDatumName_) {
        ApplyDistanceUnit();
        return true;
    }
    const CS_CoordinateSystem* created = nullptr;
    {
        // The library lock covers the parse alone. When parsing fails, the record still has its
        // old system, as nothing has been changed yet.
        CTULMLibraryLock parse;
        created = factory_->CreateFromWKT(selected.c_str());
    }
    if (created == nullptr)
        return false;
    // From this release until SetSystemObject below, the record still holds the old pointer; the
    // record's lock, taken above, keeps the position thread out of that interval.
    if (system_ != nullptr)
        system_->Release();
    system_ = created;
    system_->AddRef();
    bool tildeSeen = false;
    // The whole WKT is searched because the suffix may sit in the datum's name alone. The system's
    // name is corrected before the start; the datum is reached through the started transformation,
    // so the flag carries the finding there.
    if (WktOf(system_).find(L'~') != std::wstring::npos) {
        const std::wstring name = system_->GetName();
        const size_t tilde = name.find(L'~');
        if (tilde != std::wstring::npos && tilde >= 1)
            const_cast<CS_CoordinateSystem*>(system_)->SetName(selectedName.c_str());
        tildeSeen = true;
    }
    if (transformation_ == nullptr) {
        ownTransformation_ = std::make_unique<CKRAVCoordinateSystem>();
        transformation_ = ownTransformation_.get();
    }
    record_.SetSystemObject(system_);
    transformation_->StopTransfo();
    if (!IsSupportedSystem(system_))
        return false; // kept with a stopped transformation until the next apply
    if (transformation_->StartTransfo(system_) == 0) {
        system_->Release();
        system_ = nullptr;
        record_.SetSystemObject(nullptr);
        return false;
    }
    if (tildeSeen) {
        const CS_HorizontalDatum* datum = HorizontalDatumOf(transformation_->GetHorizontalSystem());
        if (datum != nullptr) {
            const std::wstring name = datum->GetName();
            const size_t tilde = name.find(L'~');
            if (tilde != std::wstring::npos && tilde > 0) {
                // `X~2` becomes `X`, and a second start lets the transformation run on the renamed
                // datum.
                const_cast<CS_HorizontalDatum*>(datum)->SetName(name.substr(0, tilde).c_str());
                if (!WriteBackAndRestart())
                    return false;
            }
        }
    }
    // The vertical datum and the unit come last because both steps ask the transformation for its
    // component systems, which belong to the new system once it has started.
    if (!ApplyVerticalDatum(vdatum))
        return false;
    ApplyDistanceUnit();
    return true;
}

void SystemChooser::ApplyDistanceUnit() {
    if (distUnits_ < 0 || transformation_ == nullptr || system_ == nullptr)
        return;
    const DistanceUnit unit = DistanceUnitFor(distUnits_);
    const CS_CoordinateSystem* horizontal = transformation_->GetHorizontalSystem();
    const CS_Unit* linear = nullptr;
    // A projected system has linear axes of its own. A geographic one has angular axes, so the
    // linear unit to change is that of the heights, if there is a vertical system.
    if (CS_CoordinateSystem::GetSafeSystemType(horizontal) == TULM_ST_PROJECTED) {
        linear = horizontal->GetUnits(0);
    } else if (CS_CoordinateSystem::GetSafeSystemType(horizontal) == TULM_ST_GEOGRAPHIC) {
        const CS_CoordinateSystem* vertical = transformation_->GetVerticalSystem();
        linear = vertical != nullptr ? vertical->GetUnits(0) : nullptr;
    }
    auto* editable = const_cast<CTULMLinearUnit*>(dynamic_cast<const CTULMLinearUnit*>(linear));
    // The tolerance spares a restart when the unit is already set, yet still separates the foot,
    // 0.3048 m, from the US survey foot, 1200/3937 m, which differ by about 6e-7.
    if (editable == nullptr || std::fabs(editable->GetIUnitsPerUnit() - unit.metresPerUnit) <= 1e-13)
        return;
    editable->SetName(unit.name);
    editable->SetMetersPerUnit(unit.metresPerUnit);
    WriteBackAndRestart();
}

void SystemChooser::SaveUserSystem() {
    if (system_ == nullptr)
        return;
    bool wasEmpty = false;
    // Saving rebuilds the catalogue but not the boxes. Here just the group box may gain an entry;
    // TakeOverUserSystem refills the other two itself.
    if (catalogue_.SaveUserSystem(WktOf(system_), wasEmpty) && wasEmpty)
        AddIfAbsent(group_, kUserGroup);
}

void SystemChooser::OnNew() {
    // The template bypasses the boxes and goes straight into the selected WKT, so no catalogue
    // entry is needed for it.
    catalogue_.Selected() = kNewSystemWkt;
    if (ApplySelectedSystem() && transformation_ != nullptr && system_ != nullptr && showDefinitionSheet)
        showDefinitionSheet(*this, true);
}

void SystemChooser::OnProperties() {
    CommitSelection();
    if (transformation_ != nullptr && system_ != nullptr && showDefinitionSheet)
        showDefinitionSheet(*this, false);
}

bool SystemChooser::OnOK() {
    // Taken before the commit, which changes the name when it applies another vertical datum; that
    // difference is what causes the user entry to be stored again.
    const std::wstring previous = verticalDatumName_;
    if (!CommitSelection()) {
        OnCancel();
        return false;
    }
    if (verticalDatumName_ != previous && SelectedText(group_) == kUserGroup)
        SaveUserSystem();
    return true;
}

void SystemChooser::OnCancel() {
    const std::wstring& incoming = catalogue_.Incoming();
    if (incoming.empty())
        return;
    // The incoming system comes back with its own vertical datum, whatever the box shows now; the
    // name the system carries now stays, so that the shortcut of an unchanged system is not taken.
    const std::wstring current = verticalDatumName_;
    ChooseVerticalDatum(coordsys::VerticalDatumName(incoming, kEllipsoidDatum));
    // ChooseVerticalDatum may have reset the name to the ellipsoid. Its effect on the box and on
    // geoidFlag_ is kept, as ApplySelectedSystem takes the wanted vertical datum from those two.
    verticalDatumName_ = current;
    catalogue_.Selected() = incoming;
    ApplySelectedSystem();
}

bool SystemChooser::TakeOverUserSystem(const CS_CoordinateSystem* system, const std::wstring& datumName,
                                       const std::wstring& projectionLabel) {
    bool projected = false;
    {
        // The block ends the lock before the list file is written and the boxes are refilled,
        // since neither step touches the record.
        RecordLock lock(record_);
        system_ = system;
        std::wstring name = std::wstring(kUserGroup) + L"/" + datumName;
        // The kind of system decides the name: `USER/D/L` for a projected one with label `L`,
        // `USER/D` for a geographic one. The same flag picks the projection entry at the end.
        projected = CS_CoordinateSystem::GetSafeSystemType(transformation_->GetHorizontalSystem()) == TULM_ST_PROJECTED;
        if (projected)
            name += L"/" + projectionLabel;
        const_cast<CS_CoordinateSystem*>(system_)->SetName(name.c_str());
        if (!WriteBackAndRestart())
            return false;
        if (!ApplyVerticalDatum(geoidFlag_ ? SelectedText(vertical_) : std::wstring(kEllipsoidDatum)))
            return false;
    }
    // Saving comes before the refill because the datum and projection boxes are built from the
    // catalogue, which holds the new entry after the save. The boxes then follow from top to
    // bottom, each fill reading the selection above it.
    SaveUserSystem();
    groupSel_ = SelectWhole(group_, kUserGroup);
    FillDatumCombo();
    datumSel_ = SelectWhole(datum_, datumName);
    lastDatumText_ = SelectedText(datum_);
    FillProjectionCombo();
    projectionSel_ = SelectWhole(projection_, projected ? projectionLabel : latLonText_);
    return true;
}
