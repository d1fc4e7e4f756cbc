/*
 * Runs the definition pages on the chooser's current system and carries their results back into
 * it. ShowDefinitionSheet finds the system that holds the definition, hands the pages their
 * objects and runs the sheet. When the sheet's window goes, OnDestroy writes the datum page's
 * values into the live datum under the record's lock. Afterwards the chooser adopts the projection
 * page's system, and an accepted new or user system is taken over under its datum name.
 */
#include "app/coordsys/definition_sheet.h"

#include "app/coordsys/horizontal_datum.h"
#include "app/coordsys/system_chooser.h"
#include "app/coordsys/system_names.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/win_thread.h"
#include "coordinates/objects/fitted_coordinate_systems.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/ui/types.h"

// The order of adding fixes the page indexes that firstPage refers to: projection 0, datum 1, then
// the fitted pages. The vertical page is 3 when the horizontal one is present and 2 when it is
// not.
CSheetSystemData::CSheetSystemData(bool withFittedHorizontal, bool withFittedVertical, const std::wstring& caption,
                                   ui::Window* parent, int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), withFittedHorizontal_(withFittedHorizontal),
      withFittedVertical_(withFittedVertical) {
    AddPage(projectionPage);
    AddPage(datumPage);
    if (withFittedHorizontal)
        AddPage(fittedHorizontalPage);
    if (withFittedVertical)
        AddPage(fittedVerticalPage);
}

CSheetSystemData::~CSheetSystemData() = default;

void CSheetSystemData::Teardown() {
    // Asked before the base teardown, which ends the window. A sheet that was never shown must not
    // write to the datum.
    const bool wasShown = IsCreated();
    ui::PropertySheet::Teardown();
    if (wasShown)
        OnDestroy();
}

void CSheetSystemData::OnDestroy() {
    if (!datumPage.accepted)
        return;
    // The datum belongs to a system that a running transformation may be using, so the writes are
    // kept together under its lock. Without a record, or without a lock, they go ahead unguarded.
    CriticalSection* lock = record != nullptr ? record->TransformationLock() : nullptr;
    if (lock != nullptr)
        lock->Enter();
    // A class change on the projection page replaced the system, so the datum pointer given before
    // the run no longer belongs to the current one. It is fetched again before anything is
    // written.
    if (projectionPage.changed && projectionPage.transformation != nullptr)
        datumPage.datum = HorizontalDatumOf(projectionPage.transformation->GetHorizontalSystem());
    // The interface is read-only; the concrete class has the setters. A null datum or one of
    // another class gives null here, and nothing is written.
    auto* datum = const_cast<CTULMHorizontalDatum*>(dynamic_cast<const CTULMHorizontalDatum*>(datumPage.datum));
    if (datum != nullptr) {
        datum->SetName(datumPage.datumName.c_str());
        if (auto* ellipsoid = const_cast<CTULMEllipsoid*>(dynamic_cast<const CTULMEllipsoid*>(datum->GetEllipsoid()))) {
            // The edited numbers may no longer be those of the named ellipsoid, so it gets a
            // general name.
            ellipsoid->SetName(L"Ellipsoid parameters");
            ellipsoid->SetSemiMajorAxis(datumPage.values[CPage2Datum::SemiMajorAxis]);
            ellipsoid->SetInverseFlattening(datumPage.values[CPage2Datum::InverseFlattening]);
            datum->SetEllipsoid(ellipsoid);
        }
        // Starts from the datum's present shift record, replaces the seven parameters and hands
        // the result back as one record.
        CTULMWGS84ConversionInfo shift(datum->GetWGS84Parameters());
        shift.SetDx(datumPage.values[CPage2Datum::DX]);
        shift.SetDy(datumPage.values[CPage2Datum::DY]);
        shift.SetDz(datumPage.values[CPage2Datum::DZ]);
        shift.SetEx(datumPage.values[CPage2Datum::RX]);
        shift.SetEy(datumPage.values[CPage2Datum::RY]);
        shift.SetEz(datumPage.values[CPage2Datum::RZ]);
        shift.SetPpm(datumPage.values[CPage2Datum::Scale]);
        datum->SetWGS84Parameters(&shift);
    }
    if (lock != nullptr)
        lock->Leave();
}

namespace {

// The fitted parts of a localised system to the twin pages, with their units' metres.
void GiveFittedParts(CSheetSystemData& sheet, const CS_CoordinateSystem* system) {
    // Each part is tested separately, as a system may be fitted in one direction only. A page
    // whose part is not fitted keeps a null system and its default values.
    const auto* compound = dynamic_cast<const CS_CompoundCoordinateSystem*>(system);
    if (compound == nullptr)
        return;
    // A part without a linear unit counts as metric, which also keeps the pages from dividing by
    // zero for it.
    auto metres = [](const CS_CoordinateSystem& part) {
        const CS_Unit* unit = part.GetUnits(0);
        return unit != nullptr ? unit->GetIUnitsPerUnit() : 1.0;
    };
    if (const auto* head = dynamic_cast<const CTULMFittedHorizontalCoordinateSystem*>(compound->GetHeadCS())) {
        sheet.fittedHorizontalPage.system = head;
        sheet.fittedHorizontalPage.metresPerUnit = metres(*head);
    }
    if (const auto* tail = dynamic_cast<const CTULMFittedVerticalCoordinateSystem*>(compound->GetTailCS())) {
        sheet.fittedVerticalPage.system = tail;
        sheet.fittedVerticalPage.metresPerUnit = metres(*tail);
    }
}

} // namespace

bool ShowDefinitionSheet(SystemChooser& chooser, bool isNew, bool fittedHorizontal, bool fittedVertical) {
    CKRAVCoordinateSystem* transformation = chooser.Transformation();
    const CS_CoordinateSystem* horizontal = transformation->GetHorizontalSystem();
    const int type = CS_CoordinateSystem::GetSafeSystemType(horizontal);
    const CS_CoordinateSystem* defining = horizontal;
    // A fitted system only adds a correction; its projection and datum are those of the base
    // beneath it.
    if (type == TULM_ST_FITTED_HORIZONTAL)
        defining = static_cast<const CS_FittedCoordinateSystem*>(horizontal)->GetBaseCoordinateSystem();
    const int definingType = CS_CoordinateSystem::GetSafeSystemType(defining);
    // For other kinds of system there is nothing these pages can show, so no sheet opens.
    if (definingType != TULM_ST_GEOGRAPHIC && definingType != TULM_ST_GEOCENTRIC && definingType != TULM_ST_PROJECTED)
        return false;
    auto sheet = std::make_unique<CSheetSystemData>(fittedHorizontal, fittedVertical,
                                                    isNew ? L"New Coordinate System" : L"Properties");
    sheet->record = &chooser.Record();
    // Takes the chooser's whole system, not the horizontal part used above, because the vertical
    // fit sits in the compound's tail.
    GiveFittedParts(*sheet, chooser.System());
    CPage1Grid& projection = sheet->projectionPage;
    CPage2Datum& datum = sheet->datumPage;
    projection.record = &chooser.Record();
    projection.system = chooser.System();
    projection.transformation = transformation;
    projection.factory = chooser.Factory();
    projection.isNew = isNew;
    projection.predefined = chooser.IsPredefined();
    datum.isNew = isNew;
    datum.predefined = chooser.IsPredefined();
    datum.systemList = &chooser.Catalogue().List();
    datum.datum = HorizontalDatumOf(defining);
    if (definingType == TULM_ST_PROJECTED) {
        projection.projection = static_cast<const CS_ProjectedCoordinateSystem*>(defining)->GetProjection();
        projection.zoneLabel =
            coordsys::GetProjectionLevel(coordsys::GetSystemName(chooser.Catalogue().Selected()));
    } else {
        // Geographic and geocentric systems have no projection, so the page gets neither a
        // projection nor a zone label.
        projection.parameterCount = -1;
    }
    datum.datumName = isNew ? std::wstring(coordsys::kNewDatumName)
                            : (datum.datum != nullptr ? std::wstring(datum.datum->GetName()) : std::wstring());
    const bool ok = sheet->DoModal() == ui::IdOk;
    // A class chosen on the projection page replaced the system already, whatever the end.
    chooser.AdoptSystem(projection.system);
    // A delivered system is never taken over, even after OK, and a definition still called "NEW"
    // is not either. Both return false, as Cancel does.
    if (ok && (isNew || !chooser.IsPredefined()) && datum.datumName != coordsys::kNewDatumName)
        return chooser.TakeOverUserSystem(projection.system, datum.datumName, projection.zoneLabel);
    return false;
}
