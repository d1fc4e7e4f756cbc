// CPage2Datum ("Datum"): the horizontal datum of the system being viewed or defined: its name, the
// ellipsoid (semi-major axis 6377000 to 6379000 m, inverse flattening 290 to 310) and the seven
// parameters of the shift to WGS 84 (DX, DY, DZ in metres, RX, RY, RZ in arc seconds within 60,
// scale in ppm within 100). A predefined system shows all of it read-only. For a user or new system
// the user may pick the datum of any listed system or type a new name, which may not be the datum of
// a delivered system or of another user system ("NEW" is never accepted). The page only keeps the
// values: the sheet writes them into the datum when it closes, when OK set the accepted flag.
#pragma once

#include <string>
#include <vector>

#include "app/forms/scroll_property_page.h"

class CS_HorizontalDatum;

class CPage2Datum : public CScrollPropertyPage {
public:
    enum Value { SemiMajorAxis, InverseFlattening, DX, DY, DZ, RX, RY, RZ, Scale, ValueCount };

    CPage2Datum();

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnKillActive() override;
    // With the large keyboard on, a tap on a field opens it (see page_fields.h).
    bool PreTranslateInput(const ui::InputEvent& event) override;
    void OnOK() override;
    void OnCancel() override;
    void OnCloseupDatum();
    void RememberValues();

    // Set by the caller before the run.
    const std::vector<std::wstring>* systemList = nullptr;
    std::wstring datumName; // "NEW" for a new system
    const CS_HorizontalDatum* datum = nullptr;
    bool isNew = false;
    bool predefined = true;
    // Results.
    bool accepted = false;
    std::wstring nameText;
    std::wstring ellipsoidTitle;
    double values[ValueCount] = {};
    double remembered[ValueCount] = {};

private:
    static inline bool keyboardOpen_ = false;

    // Fills the nine values from a datum's ellipsoid and shift record.
    void LoadValues(const CS_HorizontalDatum& from);
    void LoadNewValues();
    bool NameInUse() const;
};
