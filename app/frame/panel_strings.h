// The texts of the map view's panels, taken from the string table once when the view is first shown
// (a language module's texts for the same ids), so that no frame looks them up.
#pragma once

#include <array>
#include <string>

enum class PanelText {
    Latitude, Longitude, Altitude, Easting, Northing, Hrms, Vrms, Baseline, Sdgps, Dgps, Float, Fixed, Age,
    Seconds, Site, Range, Initializing, Logging, Pause, LoadingData, TimeRemaining, TimeElapsed, Min, Sec, East,
    West, North, South, Left, Right, In, Out, Cut, Fill, NoPositionFix, NoRtkPosition, Ready, Averaging, Base,
    Stake, Autonomous, Filter,
    Count
};

class PanelStrings {
public:
    static constexpr int kCount = static_cast<int>(PanelText::Count);
    // The string-table id of each text.
    static int StringId(PanelText text);

    void Load();
    const std::wstring& operator[](PanelText text) const { return texts_[static_cast<size_t>(text)]; }

private:
    std::array<std::wstring, kCount> texts_;
};
