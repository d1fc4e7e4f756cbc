// The map view, as far as start-up needs it: the 500 ms tick that copies the current fix from the
// position processor, and the live status panel at the top (satellites, PDOP, solution, RMS,
// correction age, raw-data recording) with the position panel at the bottom. The job map and its
// overlays are drawn between them once the map model is in place.
#pragma once

#include "app/receiver/gps_records.h"
#include "platform/ui/document.h"

#include <string>

class CKVBDoc;

// The solution label of the status panel (empty when the type has none on that panel).
std::wstring SolutionLabel(int configType, int solutionType, bool twoLines);

class CKVBView : public ui::View {
public:
    static constexpr int kTickTimer = 1;

    CKVBView();
    ~CKVBView() override;

    void OnInitialUpdate() override;
    void OnTimer(int id) override;
    void OnDraw(gdi::DeviceContext& dc) override;

    CKVBDoc* GetKVBDoc() const;
    // The view's copy of the fix, taken on the last tick.
    bool PositionValid() const { return valid_; }
    const GpsPositionRecord& Fix() const { return record_; }
    int Ticks() const { return ticks_; }

    void DrawStatusPanel(gdi::DeviceContext& dc);
    void DrawPositionPanel(gdi::DeviceContext& dc);
    void DrawJobName(gdi::DeviceContext& dc);

private:
    // Pulls the fix and shows messages the coordinate libraries left for the user.
    void Tick();

    bool valid_ = false;
    bool filterPassed_ = false;
    GpsPositionRecord record_{};
    double x_ = 0, y_ = 0, z_ = 0;
    int ticks_ = 0;
    int statusBottom_ = 0;
};
