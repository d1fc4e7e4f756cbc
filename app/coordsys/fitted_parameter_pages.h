// The pages of a fitted system's parameters. On the calibration sheet ("Hor. correction", "Ver.
// correction") they show the fit the points page made, read-only, or, without calibration points,
// take the parameters typed by hand and build the fitted system from them when left. On the
// coordinate-system definition sheet their read-only twins show a fitted system's parameters.
// Lengths show in the fitted system's linear unit (m: its metres per unit), angles in degrees.
#pragma once

#include "app/coordsys/localisation/logged_reference.h"
#include "platform/ui/property_sheet.h"

#include <string>
#include <vector>

class CS_CompoundCoordinateSystem;
class CS_CoordinateSystem;
class CTULMCoordinateSystemFactory;
class CTULMFittedHorizontalCoordinateSystem;
class CTULMFittedVerticalCoordinateSystem;

void SetHorParametersReadOnly(ui::Dialog& page, bool readOnly);
void SetVerParametersReadOnly(ui::Dialog& page, bool readOnly);

// What the two calibration pages share: where they start from on entry and when they build.
class CCalibrationCorrectionPage : public ui::PropertyPage {
public:
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // The fitted part of a WKT into the page values (and m); 1 when the WKT holds one, else 0.
    virtual int LoadFromWkt(const std::wstring& wkt) = 0;

    // Set by the sheet before the run.
    CKLGRLoggedReferenceArray* points = nullptr;
    std::wstring jobWkt;
    std::wstring* result = nullptr;

    std::vector<double> values;
    bool manualEntry = false;
    double metresPerUnit = 1.0;

protected:
    CCalibrationCorrectionPage(int templateId, std::vector<int> editIds, std::vector<double> defaults,
                               bool& keyboardOpen);
    // The compound "Fitted" of the page values (lengths in metres) over the parsed system's base.
    virtual const CS_CompoundCoordinateSystem* Build(CTULMCoordinateSystemFactory& factory,
                                                     const CS_CompoundCoordinateSystem& from,
                                                     const std::vector<double>& metric) = 0;
    // Which values are lengths, scaled by m into metres.
    virtual bool IsLength(int index) const = 0;
    void SetReadOnly(bool readOnly);

private:
    std::vector<int> editIds_;
    std::vector<double> defaults_;
    bool& keyboardOpen_;
};

// Values: E0, N0, DE, DN (the system's linear unit), K, rotation (degrees).
class CCalibrationParametersPage : public CCalibrationCorrectionPage {
public:
    enum Value { E0, N0, DE, DN, K, Rotation };
    CCalibrationParametersPage();
    int LoadFromWkt(const std::wstring& wkt) override;

protected:
    const CS_CompoundCoordinateSystem* Build(CTULMCoordinateSystemFactory& factory,
                                             const CS_CompoundCoordinateSystem& from,
                                             const std::vector<double>& metric) override;
    bool IsLength(int index) const override { return index <= DN; }

private:
    static inline bool keyboardOpen_ = false;
};

// Values: height offset, gradients on latitude and longitude (the unit per radian), latitude and
// longitude of origin (degrees).
class CCalibrationVerParametersPage : public CCalibrationCorrectionPage {
public:
    enum Value { HeightOffset, LatitudeGradient, LongitudeGradient, LatitudeOrigin, LongitudeOrigin };
    CCalibrationVerParametersPage();
    int LoadFromWkt(const std::wstring& wkt) override;

protected:
    const CS_CompoundCoordinateSystem* Build(CTULMCoordinateSystemFactory& factory,
                                             const CS_CompoundCoordinateSystem& from,
                                             const std::vector<double>& metric) override;
    bool IsLength(int index) const override { return index <= LongitudeGradient; }

private:
    static inline bool keyboardOpen_ = false;
};

// The page values of a fitted system's parameters, as the pages show them.
std::vector<double> HorizontalPageValues(const CTULMFittedHorizontalCoordinateSystem& system, double metresPerUnit);
std::vector<double> VerticalPageValues(const CTULMFittedVerticalCoordinateSystem& system, double metresPerUnit);

// The definition sheet's read-only twins; the system (set before the run) outlives the sheet.
class CCSFittedHorParametersPage : public ui::PropertyPage {
public:
    CCSFittedHorParametersPage();
    bool OnSetActive() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void LoadParameters();

    const CTULMFittedHorizontalCoordinateSystem* system = nullptr;
    std::vector<double> values{0, 0, 0, 0, 1.0, 0};
    double metresPerUnit = 1.0;
};

class CCSFittedVerParametersPage : public ui::PropertyPage {
public:
    CCSFittedVerParametersPage();
    bool OnSetActive() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void LoadParameters();

    const CTULMFittedVerticalCoordinateSystem* system = nullptr;
    std::vector<double> values = std::vector<double>(5, 0.0);
    double metresPerUnit = 1.0;
};
