// CCoordSystemPage ("Coordinate System"): the coordinate-system dialog as a page of the job's
// property sheet. The same lists and steps act on the same job record, without the distance-unit
// step (an applied system keeps its linear unit); the owner gives it the record after construction
// and may make it read-only, which leaves Properties... to inspect the definition (with the fitted
// pages of a localised system). OK of the sheet commits the choice, Cancel applies the incoming
// system again.
#pragma once

#include <memory>

#include "app/coordsys/system_chooser.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/property_sheet.h"

class CCoordSystemPage : public ui::PropertyPage {
public:
    static constexpr const char* kClassName = "CCoordSystemPage";
    static std::unique_ptr<CCoordSystemPage> CreateObject() { return std::make_unique<CCoordSystemPage>(); }

    CCoordSystemPage();
    ~CCoordSystemPage() override;

    // The record whose system the page chooses; before the page is shown.
    void SetRecord(JobCoordSystem& record);
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    SystemChooser* Chooser() { return chooser_.get(); }
    // Which fitted-parameter pages the definition sheet gets for the current system.
    static void FittedPagesFor(const CS_CoordinateSystem* system, bool& horizontal, bool& vertical);

private:
    std::unique_ptr<SystemChooser> chooser_;
    bool readOnly_ = false;
    gdi::Font buttonFont_;
};
