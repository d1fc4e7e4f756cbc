// CPage1Grid ("Projection"): the projection of the system being viewed or defined, with up to
// eleven parameters under readable names (seven rows with units for up to 7 parameters, two compact
// columns for 8 to 11) and the zone label the caller names a user system with. False easting and
// northing are shown in the system's linear unit and stored in metres. A user system's label and
// values may be edited (written into the projection on OK); a new system also offers the 24
// projection classes, and choosing one replaces the caller's system at once by that class's example
// system (or WGS 84 for Latitude/Longitude) with the linear unit kept; Cancel does not undo it.
#pragma once

#include <string>

#include "app/forms/scroll_property_page.h"

class CKRAVCoordinateSystem;
class CS_CoordinateSystem;
class CS_Projection;
class CTULMCoordinateSystemFactory;
class JobCoordSystem;

class CPage1Grid : public CScrollPropertyPage {
public:
    static constexpr int kMaxParameters = 11;

    CPage1Grid();

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    // With the large keyboard on, a tap on a field opens it (see page_fields.h).
    bool PreTranslateInput(const ui::InputEvent& event) override;
    void OnOK() override;
    void OnCancel() override;
    void OnCloseupProjection();

    // The parameter's name as shown ("false easting"); other names unchanged.
    static std::wstring GetParameterDisplayName(const std::wstring& name);
    // The unit text for a unit of `metresPerUnit` ("US ft", "ft", "m").
    static std::wstring UnitLabel(double metresPerUnit);

    // Set by the caller; the system and the transformation change when a class is chosen.
    JobCoordSystem* record = nullptr; // written back, under its lock, when a class is chosen
    const CS_CoordinateSystem* system = nullptr;
    CKRAVCoordinateSystem* transformation = nullptr;
    CTULMCoordinateSystemFactory* factory = nullptr;
    const CS_Projection* projection = nullptr;
    int parameterCount = 0; // -1 for a system without projection
    bool isNew = false;
    bool predefined = true;
    // Results.
    bool changed = false;
    std::wstring zoneLabel;
    std::wstring projectionName;
    std::wstring rowLabels[7];
    std::wstring unitLabels[7];
    std::wstring compactLabels[kMaxParameters];
    double rowValues[7] = {};
    double compactValues[kMaxParameters] = {};
    std::wstring displayNames[kMaxParameters];
    double values[kMaxParameters] = {};
    std::wstring selectedClass;
    std::wstring projectionClass;
    std::wstring unitName;
    double unitFactor = 1.0;

private:
    static inline bool keyboardOpen_ = false;

    void SetUnitLabels();
    void SetParameterLabels();
    void ShowParameterRows();
    void ClearParameterNames();
    void RestoreParameterValues();
    void SaveParameterValues();
    void ShowUnitLabel(int row, bool show);
    bool IsEastingOrNorthing(int index) const;
};
