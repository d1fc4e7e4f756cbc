// CGeoEdit: an edit box for one latitude or longitude in degrees, minutes and seconds with the
// hemisphere letter (" 45° 07' 3.12346\" N"). It behaves like a masked edit while keeping the
// platform's own edit: the separators and blanks never move, the arrows jump between the fields
// (degrees, minutes, whole seconds, decimals of the seconds, letter), typing is limited to what the
// selected field accepts, and a complete field moves the selection on. Refused keys beep (the
// warning sound) and change nothing. The control keeps no value: its text is the value, exchanged
// with DDX_GeoCoordinate. Owners attach it to an edit box of their dialog (Dialog::Attach).
#pragma once

#include "platform/ui/edit.h"

namespace ui {
class DataExchange;
}

class CGeoEdit : public ui::Edit {
public:
    enum Kind { None = 0, Latitude = 1, Longitude = 2 };
    enum Field { NoField = 0, Degrees = 1, Minutes = 3, WholeSeconds = 4, SecondDecimals = 5, Letter = 6 };

    // kind 1 latitude ('N'/'S', degrees above 9 complete), 2 longitude ('E'/'W', above 18), any
    // other value none (no letters). With wholeSeconds the seconds have no decimals field.
    explicit CGeoEdit(int kind = None, bool wholeSeconds = false);
    void SetKind(int kind);
    wchar_t PositiveLetter() const { return positiveLetter_; }
    wchar_t NegativeLetter() const { return negativeLetter_; }

    // Selects a field of the current text; false when the text has no such field.
    bool SelectField(Field field);
    // The field that holds the selection [start, end) entirely, NoField when none does.
    Field ClassifySelection(int start, int end) const;

    void OnSetFocus() override;
    bool OnStylusUp(ui::Point p) override;
    bool OnKeyDown(int vk, bool repeat) override;
    bool OnChar(wchar_t ch) override;

private:
    struct FieldRange {
        int start = -1;
        int end = -1;
    };
    FieldRange RangeOf(Field field) const;
    // The rules that refuse a typed character (or Backspace, 8) before the edit sees it.
    bool Refuses(wchar_t ch, int start, int end) const;
    void MoveOnWhenComplete(Field field);

    int advanceThreshold_ = 0;
    wchar_t positiveLetter_ = 0;
    wchar_t negativeLetter_ = 0;
    int mode_ = 0;
    bool wholeSeconds_ = false;
};

// Exchanges an angle (degrees) with a CGeoEdit: loading writes the text form, saving reads it back;
// a text that does not read fails the exchange without a message (the focus goes to the control).
// Every caller passes the letters of the kind, dms 1 and wholeSeconds 0; a saving exchange with
// another dms value fails, as no other form is known.
void DDX_GeoCoordinate(ui::DataExchange& dx, int id, double& angle, wchar_t positiveLetter, wchar_t negativeLetter,
                       int dms, int wholeSeconds);
