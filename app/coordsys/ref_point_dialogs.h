// The reference-point dialogs ("Reference point properties dialog"): one raster reference point's
// ID (at most 19 ANSI characters), its coordinates (latitude and longitude in degrees, minutes and
// seconds on a geographic job, X and Y otherwise) and its height. The new-point form adds it; the
// existing-point form saves it or removes it from its calibration dialog.
#pragma once

#include "app/coordsys/ref_point.h"
#include "app/forms/geo_edit.h"
#include "platform/ui/dialog.h"

#include <string>

class CRefPointPropertyDlg : public ui::Dialog {
public:
    CRefPointPropertyDlg(RefPoint* record, bool geographic, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    RefPoint* const record;
    const bool geographic;
    std::wstring id;

private:
    static inline bool keyboardOpen_ = false;
    CGeoEdit longitude_{CGeoEdit::Longitude};
    CGeoEdit latitude_{CGeoEdit::Latitude};
};

class CNewRefPointPropertyDlg : public CRefPointPropertyDlg {
public:
    using CRefPointPropertyDlg::CRefPointPropertyDlg;
    bool OnInitDialog() override;
};

class CExistRefPointPropertyDlg : public CRefPointPropertyDlg {
public:
    CExistRefPointPropertyDlg(RefPoint* record, bool geographic, IRefPointCtrl* owner, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnRemove();

    IRefPointCtrl* const owner;
};
