// The horizontal parameters of a local grid. For base grid coordinates (E, N):
//   local E = E0 + ((E + DE) cos Beta - (N + DN) sin Beta) / K
//   local N = N0 + ((N + DN) cos Beta + (E + DE) sin Beta) / K
// so a positive Beta turns counter-clockwise and a base distance divided by K is the local one.
#pragma once

class CKLGRLocalGrid {
public:
    virtual ~CKLGRLocalGrid() = default;

    double E0 = 0.0;
    double N0 = 0.0;
    double K = 1.0;
    double Beta = 0.0; // radians, within [0, 2 pi) after a fit
    double DE = 0.0;
    double DN = 0.0;
};

// The vertical correction of a local grid: at WGS 84 latitude and longitude (radians) the local
// height is the base height less dH + Gl (lat - L0) + Gg (lon - G0). Gl and Gg are height units
// per radian.
struct CKLGRVerticalCorrection {
    double dH = 0.0;
    double Gl = 0.0;
    double Gg = 0.0;
    double L0 = 0.0;
    double G0 = 0.0;
};
