// The text of the latitude/longitude edit: degrees, minutes and seconds with five decimals and the
// hemisphere letter, " 45° 07' 3.12346\" N" (the seconds take no leading zero: "%02.05lf" is
// narrower than its precision). Angles are in degrees; the letters are the control's two ('N'/'S'
// for a latitude, 'E'/'W' for a longitude).
#pragma once

#include <string>

// The edit's text for an angle: above 180 reduced by 360; the total seconds rounded to 1e-5 s
// before the split, so 59.999996" carries into the minutes.
std::wstring FormatGeoCoordinate(double angle, wchar_t positiveLetter, wchar_t negativeLetter);

// The angle of the edit's text as the saving exchange reads it: at most 31 characters, trimmed;
// degrees, "°", minutes, "'", seconds and '"' with degrees at most 180, minutes at most 59 and
// seconds in [0, 60), and with the letters N and S no more than 90 degrees in all; the last character is the letter when the text
// begins with a digit, else the negative letter is taken. False when it does not parse.
bool ParseGeoEditText(const std::wstring& text, double& angle, wchar_t positiveLetter, wchar_t negativeLetter);

// The display form with its letter (" 45° 30' 0.00000\" S"), as the receiver initialisation dialog
// reads it; the same limits. 1 on success, 0 on failure. Only the degrees-minutes-seconds form
// (dms 1) is known: any other value fails.
int ParseLatLonText(const std::wstring& text, double& angle, wchar_t positiveLetter, wchar_t negativeLetter, int dms);

// The four fields of the display form as they read, without limits: the edit looks at them while
// the user types to move on from a complete field.
struct GeoEditFields {
    long long degrees = 0;
    long long minutes = 0;
    double seconds = 0;
    wchar_t letter = 0;
};
bool ScanGeoEditFields(const std::wstring& text, GeoEditFields& fields);
