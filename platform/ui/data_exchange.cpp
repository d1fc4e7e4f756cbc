/*
 * Moves values between variables and a dialog's controls, in the direction Saving() gives, and
 * checks them. Each Ddx function first gets its control through PrepareControl or
 * PrepareEditControl, which record the id that a failure will focus. The Ddv functions take no id
 * and rely on that record, so a Ddv call belongs directly after the Ddx call of its value. Once an
 * exchange has failed the Prepare functions return null, which is how the remaining Ddx calls turn
 * into no-ops.
 */
#include "platform/ui/data_exchange.h"

#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/resources.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale.h>

namespace ui {

namespace {

// Length in UTF-16 code units, as the platform counts text limits.
int Utf16Length(const std::wstring& s) {
    // A code point above 0xFFFF needs a surrogate pair and counts as two: "a" followed by U+1F600
    // gives 1 + 2 = 3.
    int n = 0;
    for (wchar_t c : s)
        n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

std::size_t SkipBlanks(const std::wstring& s, std::size_t i) {
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
        ++i;
    return i;
}

locale_t CLocale() {
    // Made on the first call and kept for the life of the process, so callers must not free it.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

std::wstring FormatInt(long v) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%ld", v);
    return buf;
}

void FailRange(DataExchange& dx, int promptId, const std::wstring& min, const std::wstring& max) {
    if (!dx.Saving())
        return; // out-of-range initial data is shown as it is
    dx.FailWithMessage(FormatMessageText(LoadString(promptId), {min, max}));
}

} // namespace

std::wstring FormatDouble(double value, int significantDigits) {
    char buf[64];
    // uselocale changes the calling thread only. The old locale has to be put back, or later
    // formatting on this thread would lose the user's settings.
    locale_t old = uselocale(CLocale());
    std::snprintf(buf, sizeof buf, "%.*g", significantDigits, value);
    uselocale(old);
    // The output of %g is plain ASCII here, so widening it char by char is enough.
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

bool ParseInt(const std::wstring& text, int& value) {
    std::size_t i = SkipBlanks(text, 0);
    std::size_t start = i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    // Remembers where the digits must begin, so that a lone sign or an empty text is told apart
    // from a number.
    std::size_t digits = i;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9')
        ++i;
    if (i == digits)
        return false;
    // Only blanks may follow the digits: " 12 " passes, "12a" and "1 2" fail.
    if (SkipBlanks(text, i) != text.size())
        return false;
    // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    long long v = std::wcstoll(text.c_str() + start, nullptr, 10);
    // ERANGE catches what overflows long long; the comparisons catch the rest, such as 2147483648,
    // one above INT_MAX. `value` is written only after both tests.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseDouble(const std::wstring& text, double& value) {
    std::size_t i = SkipBlanks(text, 0);
    std::size_t end = text.size();
    // strtod_l skips leading blanks but not trailing ones, and the test of *stop below demands
    // that the whole text is used.
    while (end > i && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
        --end;
    if (i == end)
        return false;
    std::string narrow;
    for (std::size_t k = i; k < end; ++k) {
        wchar_t c = text[k];
        // Plain decimal notation only: no hexadecimal, infinity or not-a-number spellings.
        if (!((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.' || c == L'e' || c == L'E'))
            return false;
        narrow += static_cast<char>(c);
    }
    char* stop = nullptr;
    errno = 0;
    double v = strtod_l(narrow.c_str(), &stop, CLocale());
    // The character filter lets malformed texts through, and they end here: "e5" converts nothing,
    // "1.2.3" stops at ".3", and "1e999" overflows with ERANGE.
    if (stop == narrow.c_str() || *stop != '\0' || errno == ERANGE)
        return false;
    value = v;
    return true;
}

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate) : dialog_(dialog), saving_(saveAndValidate) {}

Control* DataExchange::PrepareControl(int id) {
    // Leaves before lastId_ changes, so after a failure the record still names the control that
    // failed.
    if (failed_)
        return nullptr;
    Control* c = dialog_.Item(id);
    lastId_ = id;
    lastWasEdit_ = false;
    return c;
}

Control* DataExchange::PrepareEditControl(int id) {
    Control* c = PrepareControl(id);
    // Has to follow PrepareControl, which clears the flag. A null control gives false.
    lastWasEdit_ = dynamic_cast<Edit*>(c) != nullptr;
    return c;
}

void DataExchange::Fail() {
    if (failed_)
        return;
    failed_ = true;
    // A failure while loading only marks the exchange and leaves the focus alone. An id of 0 means
    // that no control has been prepared yet.
    if (saving_ && lastId_) {
        if (Control* c = dialog_.Item(lastId_)) {
            c->SetFocus();
            if (auto* e = dynamic_cast<Edit*>(c); e && lastWasEdit_)
                e->SetSel(0, -1);
        }
    }
}

void DataExchange::FailWithMessage(const std::wstring& message) {
    if (failed_)
        return;
    // failed_ is still false while the message is shown; Fail then sets it and moves the focus. A
    // second failure in the same pass shows no message.
    MessageBox(message, MbIconWarning);
    Fail();
}

void DdxText(DataExchange& dx, int id, std::wstring& value) {
    Control* c = dx.PrepareEditControl(id);
    if (!c)
        return;
    if (dx.Saving())
        value = c->GetText();
    else
        c->SetText(value);
}

namespace {
// A number in an edit: shown with `format`, read back with `parse` (false fails with `promptId`).
template <class T, class Format, class Parse>
void DdxNumber(DataExchange& dx, int id, T& value, int promptId, Format format, Parse parse) {
    Control* c = dx.PrepareEditControl(id);
    if (!c)
        return;
    if (!dx.Saving()) {
        c->SetText(format(value));
        return;
    }
    // Parsed into a local first, so a text that is refused leaves the member with its old value.
    T v{};
    if (!parse(c->GetText(), v)) {
        dx.FailWithMessage(LoadString(promptId));
        return;
    }
    value = v;
}
} // namespace

void DdxText(DataExchange& dx, int id, int& value) {
    DdxNumber(
        dx, id, value, IdsParseInt, [](int v) { return FormatInt(v); }, ParseInt);
}

void DdxText(DataExchange& dx, int id, double& value) {
    // With DBL_DIG digits, the sum 0.1 + 0.2 is shown as 0.3 and not as 0.30000000000000004.
    DdxNumber(
        dx, id, value, IdsParseReal, [](double v) { return FormatDouble(v, DBL_DIG); }, ParseDouble);
}

void DdxText(DataExchange& dx, int id, float& value) {
    DdxNumber(
        dx, id, value, IdsParseReal, [](float v) { return FormatDouble(v, FLT_DIG); },
        [](const std::wstring& text, float& out) {
            double d = 0;
            // The range is tested before the cast because converting a double outside the range of
            // float is undefined. 1e39 is a valid double but above FLT_MAX, so it fails with the
            // number message.
            if (!ParseDouble(text, d) || d > FLT_MAX || d < -FLT_MAX)
                return false;
            out = static_cast<float>(d);
            return true;
        });
}

void DdvMaxChars(DataExchange& dx, const std::wstring& value, int maxChars) {
    if (dx.Failed())
        return;
    if (dx.Saving()) {
        // Counts code units, not characters seen: with a limit of 2, "a" and one emoji make 3 and
        // fail.
        if (Utf16Length(value) > maxChars)
            dx.FailWithMessage(FormatMessageText(LoadString(IdsParseStringSize), {FormatInt(maxChars)}));
        return;
    }
    // Loading does not look at `value`; it sets the limit on the control prepared last, and only
    // if that is an Edit.
    if (dx.LastWasEdit())
        if (auto* e = dynamic_cast<Edit*>(dx.Owner().Item(dx.LastControlId())))
            e->SetLimitText(maxChars);
}

void DdvMinMax(DataExchange& dx, int value, int min, int max) {
    // Both bounds are allowed values: for 0 to 100, 100 passes and 101 fails.
    if (dx.Failed() || (value >= min && value <= max))
        return;
    FailRange(dx, IdsParseIntRange, FormatInt(min), FormatInt(max));
}

void DdvMinMax(DataExchange& dx, double value, double min, double max) {
    if (dx.Failed() || (value >= min && value <= max))
        return;
    FailRange(dx, IdsParseRealRange, FormatDouble(min, DBL_DIG), FormatDouble(max, DBL_DIG));
}

void DdvMinMax(DataExchange& dx, float value, float min, float max) {
    if (dx.Failed() || (value >= min && value <= max))
        return;
    // Six digits keep float bounds readable: 0.1f prints as 0.1, while 15 digits would give
    // 0.100000001490116.
    FailRange(dx, IdsParseRealRange, FormatDouble(min, FLT_DIG), FormatDouble(max, FLT_DIG));
}

void DdxCheck(DataExchange& dx, int id, int& state) {
    Control* c = dx.PrepareControl(id);
    auto* box = dynamic_cast<CheckBox*>(c);
    auto* radio = dynamic_cast<RadioButton*>(c);
    // Covers a missing control, one of another kind and an exchange that has already failed;
    // `state` stays as it was.
    if (!box && !radio)
        return;
    if (dx.Saving())
        state = box ? box->GetCheck() : radio->GetCheck();
    else {
        // A state outside 0 to 2 is shown as unchecked, so -1 and 3 both become 0.
        int s = state < 0 || state > 2 ? 0 : state;
        box ? box->SetCheck(s) : radio->SetCheck(s);
    }
}

void DdxCheck(DataExchange& dx, int id, bool& checked) {
    int state = checked ? 1 : 0;
    DdxCheck(dx, id, state);
    // Only state 1 counts as true, so the third state, 2, is read as false. If the control is
    // missing, `state` still holds the value made from `checked`, which therefore does not change.
    if (dx.Saving() && !dx.Failed())
        checked = state == 1;
}

void DdxRadio(DataExchange& dx, int firstId, int& index) {
    if (!dx.PrepareControl(firstId))
        return;
    Dialog& d = dx.Owner();
    std::vector<int> ids = d.ControlIds();
    auto it = std::find(ids.begin(), ids.end(), firstId);
    if (it == ids.end())
        return;
    std::vector<RadioButton*> group;
    for (auto k = it; k != ids.end(); ++k) {
        Control* c = d.Item(*k);
        // The first button normally carries GROUP itself, hence the exception for `it`; the next
        // GROUP ends the run. With ids 10, 11, 12, 20 and GROUP on 10 and 20, the group is 10 to
        // 12, and a checked 11 gives index 1. Other controls in between are skipped without being
        // counted.
        if (k != it && c && c->HasFlag("GROUP"))
            break;
        if (auto* r = dynamic_cast<RadioButton*>(c))
            group.push_back(r);
    }
    if (dx.Saving()) {
        index = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->GetCheck()) {
                index = static_cast<int>(i);
                break;
            }
    } else {
        // An index that matches no button, such as -1, clears the whole group.
        for (std::size_t i = 0; i < group.size(); ++i)
            group[i]->SetCheck(static_cast<int>(i) == index ? 1 : 0);
    }
}

namespace {
// One value between a member and a control of kind C: `get` reads the control when saving, `set`
// fills it when loading.
template <class C, class V, class Get, class Set> void Exchange(DataExchange& dx, int id, V& value, Get get, Set set) {
    // A control of the wrong class is treated like a missing one: nothing is read or set.
    auto* c = dynamic_cast<C*>(dx.PrepareControl(id));
    if (!c)
        return;
    if (dx.Saving())
        value = get(*c);
    else
        set(*c, value);
}

std::wstring TextOf(const Control& c) {
    return c.GetText();
}
} // namespace

void DdxComboIndex(DataExchange& dx, int id, int& index) {
    Exchange<ComboBox>(
        dx, id, index, [](ComboBox& c) { return c.GetCurSel(); }, [](ComboBox& c, int i) { c.SetCurSel(i); });
}

void DdxComboString(DataExchange& dx, int id, std::wstring& value) {
    Exchange<ComboBox>(dx, id, value, TextOf, [](ComboBox& c, const std::wstring& v) {
        if (c.SelectString(-1, v) < 0)
            c.SetText(v); // ignored by a drop-down list
    });
}

void DdxComboStringExact(DataExchange& dx, int id, std::wstring& value) {
    Exchange<ComboBox>(dx, id, value, TextOf, [](ComboBox& c, const std::wstring& v) {
        // A whole-text search keeps "Red" from selecting "Red wine", which a search by leading
        // text could do.
        int i = c.FindStringExact(-1, v);
        if (i >= 0)
            c.SetCurSel(i);
        else
            c.SetText(v);
    });
}

void DdxListIndex(DataExchange& dx, int id, int& index) {
    Exchange<ListBox>(
        dx, id, index, [](ListBox& l) { return l.GetCurSel(); }, [](ListBox& l, int i) { l.SetCurSel(i); });
}

void DdxListString(DataExchange& dx, int id, std::wstring& value) {
    Exchange<ListBox>(
        dx, id, value,
        [](ListBox& l) {
            int i = l.GetCurSel();
            return i >= 0 ? l.GetText(i) : std::wstring();
        },
        [](ListBox& l, const std::wstring& v) {
            // Without a match the old selection is cleared; otherwise the next save would read
            // back an item that the member never named.
            if (l.SelectString(-1, v) < 0)
                l.SetCurSel(-1);
        });
}

void DdxTrackBar(DataExchange& dx, int id, int& pos) {
    Exchange<TrackBar>(
        dx, id, pos, [](TrackBar& t) { return t.GetPos(); }, [](TrackBar& t, int p) { t.SetPos(p); });
}

void DdxMonthCalendar(DataExchange& dx, int id, Date& date) {
    Exchange<MonthCalendar>(
        dx, id, date, [](MonthCalendar& m) { return m.GetCurSel(); },
        [](MonthCalendar& m, const Date& d) { m.SetCurSel(d); });
}

void DdxControl(DataExchange& dx, int id, Control& member) {
    if (dx.Failed())
        return;
    // Later passes find the member already in place and skip this. A dialog that was built again
    // has a new control under the id, so the member is attached again.
    if (!member.IsCreated() || dx.Owner().Item(id) != &member)
        dx.Owner().Attach(id, member);
}

} // namespace ui
