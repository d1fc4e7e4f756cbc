/*
 * Translates between the kinds a user picks and the type, width and decimals a field is stored
 * with. On the way in, NumericStoredWidth widens the entered digits and ApplyKindStorage fills the
 * definition; on the way back, ShownKindOf and EditedKindOf recover the kind from type, name and
 * pick list. Further rules give the ranges, the visible buttons and what a file name permits. The
 * functions share no state and work from their arguments alone.
 */
#include "app/forms/attribute_definitions.h"

#include "app/forms/attribute_text.h"
#include "app/map/auto_attribute.h"

namespace {

constexpr wchar_t kPicture[] = L"Picture";
constexpr int kMediaWidth = 250;
constexpr int kDateWidth = 8;
constexpr int kTimeWidth = 8;
constexpr int kMaxTextWidth = 250;
constexpr int kMaxMenuWidth = 30;
constexpr int kMaxDigits = 15;
// MIF numbers without decimals are stored as integers, always 10 wide.
constexpr int kIntegerDigits = 10;

// Only the text after the last dot counts: "roads.v2.mif" gives "mif". A name ending in a dot
// gives an empty extension with hasDot set, which sets it apart from a name without one.
std::wstring ExtensionOf(const std::wstring& fileName, bool& hasDot) {
    const size_t dot = fileName.rfind(L'.');
    hasDot = dot != std::wstring::npos;
    return hasDot ? fileName.substr(dot + 1) : std::wstring();
}

} // namespace

int StoredTypeOfKind(int kind) {
    switch (kind) {
    case kKindText:
    case kKindMenu:
    case kKindImage:
    case kKindVoice:
    case kKindTime:
        return 0;
    case kKindNumeric:
        return 1;
    case kKindYesNo:
        return 2;
    case kKindDate:
        return 3;
    default:
        return -1;
    }
}

bool ApplyKindStorage(int kind, int enteredWidth, int enteredDecimals, AttributeFieldDef& def) {
    int width = 0, decimals = 0;
    switch (kind) {
    case kKindText:
    case kKindMenu:
        width = enteredWidth;
        break;
    case kKindImage:
    case kKindVoice:
        width = kMediaWidth;
        break;
    case kKindNumeric:
        width = enteredWidth;
        decimals = enteredDecimals;
        break;
    case kKindDate:
        width = kDateWidth;
        break;
    case kKindTime:
        width = kTimeWidth;
        break;
    case kKindYesNo:
        width = 1;
        break;
    default:
        return false;
    }
    // The name and the mandatory flag are not touched; they remain the caller's to set.
    def.type = StoredTypeOfKind(kind);
    def.width = width;
    def.decimals = decimals;
    return true;
}

bool IsImageName(const std::wstring& name) {
    return IsPictureName(name, kPicture);
}

bool IsSpecialName(const std::wstring& name) {
    return IsImageName(name) || name == L"Sound" || name == L"Time";
}

ShownKind ShownKindOf(const AttributeFieldDef& def, bool hasMenu) {
    switch (def.type) {
    case 0:
        if (IsImageName(def.name))
            return {kKindImage, 5};
        if (def.name == L"Sound")
            return {kKindVoice, 7};
        if (def.name == L"Time")
            return {kKindTime, 4};
        // Menu and Text are stored alike, so only the pick list tells them apart.
        return hasMenu ? ShownKind{kKindMenu, 0} : ShownKind{kKindText, 1};
    case 1:
        return {kKindNumeric, 2};
    case 2:
        return {kKindYesNo, 6};
    default:
        return {kKindDate, 3}; // the date types 3 to 5
    }
}

EditedKind EditedKindOf(const AttributeFieldDef& def, bool hasMenu, bool integerWidth) {
    switch (def.type) {
    case 0:
        // A pick list wins over a special name here, whereas ShownKindOf tests the names first.
        if (hasMenu)
            return {kKindMenu, def.width};
        if (IsImageName(def.name))
            return {kKindImage, def.width};
        if (def.name == L"Sound")
            return {kKindVoice, def.width};
        if (def.name == L"Time")
            return {kKindTime, def.width};
        return {kKindText, def.width};
    case 1:
        return {kKindNumeric, NumericDigitsOfWidth(def.width, def.decimals, integerWidth)};
    case 2:
        return {kKindYesNo, def.width};
    case 3:
        return {kKindDate, def.width};
    // Types above 3 end here with kind -1, although ShownKindOf lists them as dates.
    default:
        return {};
    }
}

int NumericStoredWidth(int digits, int decimals, bool integerWidth) {
    int width = digits + 1;
    if (integerWidth && decimals == 0)
        width -= 1;
    if (decimals > 0)
        width += 1;
    return width;
}

// Undoes NumericStoredWidth: width 10 with 2 decimals loses the sign and then the point, giving 8
// digits.
int NumericDigitsOfWidth(int width, int decimals, bool integerWidth) {
    int digits = width - 1;
    if (integerWidth && decimals == 0)
        digits += 1;
    // A stored width of 0 gives -1 when the sign is taken off, and 15 digits are used instead.
    if (digits < 0)
        digits = kMaxDigits;
    if (decimals > 0)
        digits -= 1;
    return digits;
}

LayerFileRules RulesOfLayerFile(const std::wstring& fileName) {
    bool hasDot = false;
    const std::wstring extension = ExtensionOf(fileName, hasDot);
    LayerFileRules rules;
    // The flags are independent: a "csv" name is restricted and still counts as existing, while
    // "mif" sets the integer rule without restricting the kinds.
    rules.restricted = !hasDot || extension == L"csv" || extension == L"ext";
    rules.integerWidth = extension == L"mif";
    rules.existingWithFields = hasDot && extension != L"ext";
    return rules;
}

PageButtons VisibleButtons(bool readOnly, int definitions, int features, bool existing) {
    if (readOnly)
        return {false, false, false};
    // Features without definitions already count as content, so removal is offered only while both
    // counts are 0.
    if (definitions == 0 && features == 0)
        return {true, true, true};
    return {existing, existing, false};
}

WidthRange WidthRangeOf(int kind, int minimumWidth, int decimals, bool integerWidth) {
    switch (kind) {
    case kKindMenu:
        return {minimumWidth, kMaxMenuWidth};
    case kKindNumeric:
        // Minimum and maximum are equal, so only 10 passes and minimumWidth is ignored. With 1
        // decimal the range is minimumWidth to 15 again.
        if (integerWidth && decimals == 0)
            return {kIntegerDigits, kIntegerDigits};
        return {minimumWidth, kMaxDigits};
    default:
        return {minimumWidth, kMaxTextWidth};
    }
}

bool IsAutomaticName(const AutoAttributeList& list, const std::wstring& name, int geometryKind, int type) {
    const AutoAttributeField* field = list.FindField(name, geometryKind, type);
    // A field that is found but not flagged automatic gives false, just as an unknown name does.
    return field != nullptr && field->automatic;
}
