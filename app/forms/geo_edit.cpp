/*
 * Keeps the user's editing of a degrees, minutes and seconds text inside its fields. No field
 * positions are stored: RangeOf finds them afresh in the current text, and SelectField and
 * ClassifySelection build on it. A typed character passes through Refuses, is entered by TypeText,
 * and then MoveOnWhenComplete may select the next field. Key presses are checked first, and those
 * not handled here go on to the base edit. DDX_GeoCoordinate links the text to an angle through
 * the format and parse functions.
 */
#include "app/forms/geo_edit.h"

#include "app/forms/geo_coordinate_text.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/message_box.h"

#include <cwctype>
#include <string>

namespace {

constexpr wchar_t kDegreeSign = L'\u00B0';

bool IsSeparator(wchar_t c) {
    return c == kDegreeSign || c == L'\'' || c == L'"' || c == L'.';
}

bool IsSeparatorOrBlank(wchar_t c) {
    return IsSeparator(c) || c == L' ';
}

void Refuse() {
    ui::MessageBeep(ui::MbIconWarning);
}

} // namespace

CGeoEdit::CGeoEdit(int kind, bool wholeSeconds) : wholeSeconds_(wholeSeconds) {
    SetKind(kind);
}

// Sets the letters and the degree value above which a further digit makes no sense. A latitude of
// 9 can still become 90, but 10 cannot grow; a longitude of 18 can still become 180, but 19
// cannot. This affects later typing and leaves the present text alone.
void CGeoEdit::SetKind(int kind) {
    mode_ = 0;
    switch (kind) {
    case Latitude:
        advanceThreshold_ = 9;
        positiveLetter_ = L'N';
        negativeLetter_ = L'S';
        break;
    case Longitude:
        advanceThreshold_ = 18;
        positiveLetter_ = L'E';
        negativeLetter_ = L'W';
        break;
    default:
        advanceThreshold_ = 0;
        // With zero letters, Refuses turns down whatever is typed in the letter field.
        positiveLetter_ = negativeLetter_ = 0;
        break;
    }
}

// Returns a half-open range, or -1 in both ends when the field is absent. In " 45° 07' 3.12346\"
// N" the signs stand at 3, 7 and 16 and the point at 10, so degrees are [1, 3), minutes [5, 7),
// whole seconds [9, 10), decimals [11, 16) and the letter [18, 19).
CGeoEdit::FieldRange CGeoEdit::RangeOf(Field field) const {
    const std::wstring text = GetText();
    const size_t degree = text.find(kDegreeSign);
    // Each sign is searched from the one before it, so signs out of order count as missing, and
    // one missing sign leaves the text with no fields at all.
    const size_t minute = degree == std::wstring::npos ? degree : text.find(L'\'', degree);
    const size_t second = minute == std::wstring::npos ? minute : text.find(L'"', minute);
    if (second == std::wstring::npos)
        return {};
    const size_t dot = wholeSeconds_ ? std::wstring::npos : text.find(L'.', minute);
    const bool hasDot = dot != std::wstring::npos && dot < second;
    auto range = [&](size_t start, size_t end) {
        // An emptied field gives start == end, which is still a valid range the caret can stand
        // in; start > end means that the blank after a sign is gone.
        return start <= end && end <= text.size() ? FieldRange{static_cast<int>(start), static_cast<int>(end)}
                                                  : FieldRange{};
    };
    switch (field) {
    case Degrees:
        return range(1, degree);
    case Minutes:
        return range(degree + 2, minute);
    case WholeSeconds:
        if (wholeSeconds_)
            return range(minute + 2, second);
        // Without a point before the seconds sign, neither part of the seconds can be told apart,
        // so both are absent.
        return hasDot ? range(minute + 2, dot) : FieldRange{};
    case SecondDecimals:
        return hasDot ? range(dot + 1, second) : FieldRange{};
    case Letter:
        return range(second + 2, text.size());
    default:
        return {};
    }
}

bool CGeoEdit::SelectField(Field field) {
    const FieldRange r = RangeOf(field);
    if (r.start < 0)
        return false;
    SetSel(r.start, r.end);
    return true;
}

// A caret at either edge of a field counts as inside it. Neighbouring fields lie at least one
// character apart, so no position belongs to two of them.
CGeoEdit::Field CGeoEdit::ClassifySelection(int start, int end) const {
    for (Field f : {Degrees, Minutes, WholeSeconds, SecondDecimals, Letter}) {
        const FieldRange r = RangeOf(f);
        if (r.start >= 0 && start >= r.start && end <= r.end)
            return f;
    }
    return NoField;
}

bool CGeoEdit::Refuses(wchar_t ch, int start, int end) const {
    const std::wstring text = GetText();
    if (start == end) {
        // Position 0 lies before the leading blank, where typing would push the degrees field out
        // of place.
        if (start <= 0 || start > static_cast<int>(text.size()))
            return true;
        const wchar_t before = text[start - 1];
        // Directly after one of these signs comes the fixed blank, so nothing may be inserted
        // here. The point is not in this test, because the decimals begin right behind it.
        if (before == kDegreeSign || before == L'\'' || before == L'"')
            return true;
        // Backspace would remove the character before the caret, so at the start of a field it is
        // refused although a digit is accepted there.
        if (ch == L'\b' && IsSeparatorOrBlank(before))
            return true;
    } else {
        for (int i = start; i < end && i < static_cast<int>(text.size()); ++i)
            if (IsSeparatorOrBlank(text[i]))
                return true;
    }
    const Field field = ClassifySelection(start, end);
    if (field == NoField)
        return true;
    if (ch == L'\b')
        return false;
    if (field == Letter) {
        const wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
        return positiveLetter_ == 0 || (upper != positiveLetter_ && upper != negativeLetter_);
    }
    return ch < L'0' || ch > L'9';
}

void CGeoEdit::MoveOnWhenComplete(Field field) {
    // The scan needs all four fields, so while one of them is empty the selection stays where it
    // is.
    GeoEditFields f;
    if (!ScanGeoEditFields(GetText(), f))
        return;
    switch (field) {
    case Degrees:
        if (f.degrees > advanceThreshold_)
            SelectField(Minutes);
        break;
    case Minutes:
        // After a 6 no second digit could keep the minutes below 60.
        if (f.minutes > 5)
            SelectField(WholeSeconds);
        break;
    case WholeSeconds:
        if (f.seconds > 5)
            SelectField(wholeSeconds_ ? Letter : SecondDecimals);
        break;
    case SecondDecimals: {
        const FieldRange r = RangeOf(SecondDecimals);
        // Five decimals are what FormatGeoCoordinate writes.
        if (r.end - r.start >= 5)
            SelectField(Letter);
        break;
    }
    default:
        break;
    }
}

void CGeoEdit::OnSetFocus() {
    // Selected before the edit's own focus handling, which keeps a selection it finds.
    SelectField(Degrees);
}

bool CGeoEdit::OnStylusUp(ui::Point p) {
    // A tap puts the caret in a field; the whole field is selected, so typing replaces it.
    int start = 0, end = 0;
    GetSel(start, end);
    if (start == end) {
        const Field field = ClassifySelection(start, end);
        if (field != NoField)
            SelectField(field);
    }
    return Edit::OnStylusUp(p);
}

bool CGeoEdit::OnKeyDown(int vk, bool repeat) {
    const std::wstring text = GetText();
    int start = 0, end = 0;
    GetSel(start, end);
    const int size = static_cast<int>(text.size());
    switch (vk) {
    case ui::VkLeft:
        // Looks at the character before the selection's end. In the example text of RangeOf, a
        // caret at 8 finds the minute sign at 7 and selects the minutes; elsewhere the base edit
        // moves the caret.
        if (end > 0 && end <= size && IsSeparator(text[end - 1])) {
            const wchar_t c = text[end - 1];
            const Field before = c == kDegreeSign ? Degrees
                                 : c == L'\'' ? Minutes
                                 : c == L'.'  ? WholeSeconds
                                              : (wholeSeconds_ ? WholeSeconds : SecondDecimals);
            if (SelectField(before))
                return true;
        }
        break;
    case ui::VkRight:
        // With a whole field selected, end is the index of the sign that closes it, so Right goes
        // straight to the next field.
        if (end >= 0 && end < size && IsSeparator(text[end])) {
            const wchar_t c = text[end];
            const Field after = c == kDegreeSign ? Minutes
                                : c == L'\'' ? WholeSeconds
                                : c == L'.'  ? SecondDecimals
                                             : Letter;
            if (SelectField(after))
                return true;
        }
        break;
    case ui::VkDelete: {
        bool refused = false;
        for (int i = start; i < end && i < size; ++i)
            refused = refused || IsSeparatorOrBlank(text[i]);
        // With a caret, Delete takes the character after it: a separator must stay too.
        if (start == end && end < size && IsSeparatorOrBlank(text[end]))
            refused = true;
        if (refused) {
            Refuse();
            return true;
        }
        break;
    }
    case ui::VkBack:
        if (Refuses(L'\b', start, end)) {
            Refuse();
            return true;
        }
        break;
    default:
        break;
    }
    return Edit::OnKeyDown(vk, repeat);
}

bool CGeoEdit::OnChar(wchar_t ch) {
    int start = 0, end = 0;
    GetSel(start, end);
    if (Refuses(ch, start, end)) {
        Refuse();
        return true;
    }
    // Classified before typing, since the new character changes the text and the selection.
    // Refuses has already ruled out NoField.
    const Field field = ClassifySelection(start, end);
    if (field == Letter) {
        // The letter replaces the field's letter: the field holds one letter, never two.
        SelectField(Letter);
        TypeText(std::wstring(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)))));
    } else {
        TypeText(std::wstring(1, ch));
    }
    MoveOnWhenComplete(field);
    return true;
}

void DDX_GeoCoordinate(ui::DataExchange& dx, int id, double& angle, wchar_t positiveLetter, wchar_t negativeLetter,
                       int dms, int /*wholeSeconds: always 0*/) {
    ui::Control* c = dx.PrepareEditControl(id);
    if (!c)
        return;
    if (!dx.Saving()) {
        c->SetText(FormatGeoCoordinate(angle, positiveLetter, negativeLetter));
        return;
    }
    double value = 0;
    // The text is read into a local value, so a failed save leaves angle unchanged. Loading does
    // not look at dms.
    if (dms != 1 || !ParseGeoEditText(c->GetText(), value, positiveLetter, negativeLetter)) {
        dx.Fail();
        return;
    }
    angle = value;
}
