// What the coordinate-system dialog and the job's coordinate-system page share: the catalogue shown
// through three cascading combo boxes (group, datum, projection) and the vertical-datum box, and
// the steps that make a choice the job's system at once. Each applied choice replaces the system
// object of the job's record and restarts the record's transformation on it; every such step holds
// the record's transformation lock from its first change to the end of the restart, so that the
// position thread converts either through the old system or through the new one, and fails cleanly
// (converts nothing) while the record has no system or an unsupported one.
//
// Combo look-ups match whole texts without regard to case: "NAD83" is its own entry beside
// "NAD83 (HARN)", and choosing it picks it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/coordsys/system_catalogue.h"

class CKRAVCoordinateSystem;
class CS_CoordinateSystem;
class CTULMCoordinateSystemFactory;
class JobCoordSystem;
namespace ui {
class ComboBox;
class Dialog;
} // namespace ui

class SystemChooser {
public:
    // `distUnits` 0 metres, 1 feet, 2 US feet, -1 (and the page) leaves the unit alone.
    SystemChooser(JobCoordSystem& record, int distUnits, bool readOnly);
    ~SystemChooser();

    // Binds the four combo boxes of `form` (ids 1000, 1002, 1001, 1009) and fills them from the
    // list files, selecting the job's system.
    void Init(ui::Dialog& form, const std::wstring& predefinedPath, const std::wstring& userPath);

    void OnGroupCloseUp();
    void OnDatumCloseUp();
    void OnProjectionCloseUp();
    void OnVerticalDatumCloseUp();
    // Makes the choice of the three boxes the job's system; false when it names no entry or fails.
    bool CommitSelection();
    // Makes the selected WKT the job's system; false when it does not parse or cannot start.
    bool ApplySelectedSystem();
    // New...: the new-system template becomes the job's system; then the definition sheet.
    void OnNew();
    // Properties...: the current choice, then the definition sheet on it.
    void OnProperties();
    // OK: false when the commit failed and the incoming system was applied again instead.
    bool OnOK();
    // Cancel: the system the job had when the form opened is applied again.
    void OnCancel();
    // Stores the job's system into the user list ("USER" joins the groups with the first).
    void SaveUserSystem();

    // Runs the definition sheet; true when a new or edited user system was taken over. Set by the
    // form (the dialog or the page decide which pages the sheet gets).
    std::function<bool(SystemChooser&, bool isNew)> showDefinitionSheet;

    // State the forms and the sheet read.
    coordsys::SystemCatalogue& Catalogue() { return catalogue_; }
    const CS_CoordinateSystem* System() const { return system_; }
    CKRAVCoordinateSystem* Transformation() { return transformation_; }
    CTULMCoordinateSystemFactory* Factory() { return factory_; }
    JobCoordSystem& Record() { return record_; }
    bool IsPredefined() const { return predefined_; }
    bool IsReadOnly() const { return readOnly_; }
    bool HasGeoid() const { return geoidFlag_; }
    const std::wstring& VerticalDatumName() const { return verticalDatumName_; }
    ui::ComboBox* GroupBox() const { return group_; }
    ui::ComboBox* DatumBox() const { return datum_; }
    ui::ComboBox* ProjectionBox() const { return projection_; }
    ui::ComboBox* VerticalBox() const { return vertical_; }

    // After the sheet: takes its system and transformation, names it USER/datum[/label], restarts,
    // sets the vertical datum, saves it and shows it in the boxes. False when the restart failed.
    // The system the definition sheet left in the record (a class choice replaces it at once).
    void AdoptSystem(const CS_CoordinateSystem* system) { system_ = system; }
    bool TakeOverUserSystem(const CS_CoordinateSystem* system, const std::wstring& datumName,
                            const std::wstring& projectionLabel);

private:
    class RecordLock;
    void FillDatumCombo();
    void FillProjectionCombo();
    void FillVerticalDatumCombo();
    void ChooseVerticalDatum(const std::wstring& name);
    void UpdateVerticalDatumFromUserSystem();
    void ApplyDistanceUnit();
    // The record takes the current object; the transformation restarts on it. A failed start
    // leaves the record without a system.
    bool WriteBackAndRestart();
    // Sets the vertical datum of a compound system to `vdatum` when it differs; false when the
    // restart failed.
    bool ApplyVerticalDatum(const std::wstring& vdatum);
    // "g/d/p" with WGS 84 shortened, and "g/d" for a geographic choice.
    std::wstring ComposedChoice(const std::wstring& g, const std::wstring& d, const std::wstring& p) const;
    std::wstring ProjectionText(int index) const;

    JobCoordSystem& record_;
    const CS_CoordinateSystem* system_ = nullptr;
    CKRAVCoordinateSystem* transformation_ = nullptr;
    CTULMCoordinateSystemFactory* factory_ = nullptr;
    std::unique_ptr<CTULMCoordinateSystemFactory> ownFactory_;
    std::unique_ptr<CKRAVCoordinateSystem> ownTransformation_;
    int groupSel_ = -1;
    int datumSel_ = -1;
    int projectionSel_ = -1;
    coordsys::SystemCatalogue catalogue_;
    std::wstring lastDatumText_;
    std::wstring verticalDatumName_;
    std::wstring ellipsoidText_;
    std::wstring latLonText_;
    bool geoidFlag_ = false;
    bool predefined_ = true;
    bool readOnly_;
    int distUnits_;
    ui::ComboBox* group_ = nullptr;
    ui::ComboBox* datum_ = nullptr;
    ui::ComboBox* projection_ = nullptr;
    ui::ComboBox* vertical_ = nullptr;
};
