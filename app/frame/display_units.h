// The display units of lengths and areas: factor tables indexed by unit number. Lengths and areas
// are held in metres and square metres everywhere; only the forms and panels show them converted.
// The factors are the program's own, used exactly as listed (the square foot is the US survey one
// whatever the distance unit), so shown values match the device to the last digit.
#pragma once

namespace units {

// Distance units: 0 metre, 1 international foot, 2 US survey foot, 3 kilometre, 4 statute mile.
inline constexpr int kDistanceUnits = 5;
inline constexpr double kUnitToMetres[kDistanceUnits] = {1, 0.3048, 0.30480060960122, 1000, 1609.344};
inline constexpr double kMetresToUnit[kDistanceUnits] = {1, 3.280839895013123, 3.2808333333333244, 0.001,
                                                         0.0006213711922373339};

// Area units (AreaUnits): square metres, square kilometres, hectares, acres, square feet, square
// yards, square miles; their names are strings 256, 257, 258, 259, 466, 467, 468.
inline constexpr int kAreaUnits = 7;
inline constexpr double kAreaUnitToSquareMetres[kAreaUnits] = {
    1, 1000000, 10000, 4046.8564224000006, 0.09290341161327534, 0.83612736, 2589988.110336};
inline constexpr double kSquareMetresToAreaUnit[kAreaUnits] = {
    1, 0.000001, 0.0001, 0.0002471053814671653, 10.763867361111053, 1.1959900463010802, 3.861021585424458e-7};
inline constexpr int kAreaUnitNameIds[kAreaUnits] = {256, 257, 258, 259, 466, 467, 468};

// The long unit that goes with DistUnits: kilometres for metres, statute miles for either foot.
inline int LongDistanceUnit(int distUnits) {
    return distUnits == 0 ? 3 : 4;
}
// A setting outside its table reads as the first unit.
inline int DistanceIndex(int unit) {
    return unit >= 0 && unit < kDistanceUnits ? unit : 0;
}
inline int AreaIndex(int unit) {
    return unit >= 0 && unit < kAreaUnits ? unit : 0;
}

} // namespace units
