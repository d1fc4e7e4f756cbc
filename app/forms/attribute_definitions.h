// The field definitions of a vector layer as the attribute definition forms hold them, and the
// rules those forms apply: the kinds offered to the user and how each is stored, the special names,
// the widths of numeric fields, what a layer's file name allows, and which buttons a layer's page
// shows. No interface here, so the rules are tested on their own.
//
// The storage knows four field types (0 text, 1 numeric, 2 logical, 3 date); the kinds Menu,
// Image, Voice and Time are text fields told apart by their name or by an existing pick-list file.
#pragma once

#include <string>

class AutoAttributeList;

// The kind codes, in the order of the kind box.
enum AttributeKind {
    kKindText = 0,
    kKindMenu = 1,
    kKindImage = 2,
    kKindVoice = 3,
    kKindNumeric = 4,
    kKindDate = 5,
    kKindTime = 6,
    kKindYesNo = 7,
    kKindCount = 8
};

// One field definition: stored type (0 text, 1 numeric, 2 logical, 3 date), width and decimals.
struct AttributeFieldDef {
    std::wstring name;
    int type = 0;
    int width = 0;
    int decimals = 0;
    unsigned char mandatory = 0;
};

// Fills type, width and decimals of `def` for kind `kind`: Text and Menu keep the entered width,
// Image and Voice are 250 wide, Numeric keeps the (already adjusted) width and decimals, Date is 8,
// Time 8 and Yes/No 1; false, nothing changed, for a kind outside the table.
bool ApplyKindStorage(int kind, int enteredWidth, int enteredDecimals, AttributeFieldDef& def);

// The stored type of a kind (-1 outside the table).
int StoredTypeOfKind(int kind);

// The special names, compared exactly: "Picture", or nine characters of "Picture" and a number 1
// to 4 in the last two ("Picture 3"); "Sound"; "Time".
bool IsImageName(const std::wstring& name);
bool IsSpecialName(const std::wstring& name);

// The kind a definition shows in the field list, and its icon in the kind strip.
struct ShownKind {
    int kind;
    int icon;
};
ShownKind ShownKindOf(const AttributeFieldDef& def, bool hasMenu);

// The kind "Modify..." opens a definition with, and the digits it shows: -1 for a type that
// cannot be modified.
struct EditedKind {
    int kind = -1;
    int width = 0; // characters, or digits for Numeric
};
EditedKind EditedKindOf(const AttributeFieldDef& def, bool hasMenu, bool integerWidth);

// Numeric widths: the stored width is the digits plus the sign, without the sign under the
// integer-width rule with no decimals, plus the point with decimals. So 6 digits store 7, and on a
// MIF layer 10 digits with no decimals store 10 and 8 digits with 2 decimals store 10.
int NumericStoredWidth(int digits, int decimals, bool integerWidth);
int NumericDigitsOfWidth(int width, int decimals, bool integerWidth);

// What the layer's file name allows: restricted (".csv", an "ext" database or DXF name, or no "."
// at all: text kinds only and no maximum characters), the integer-width rule (".mif"), and whether
// a layer with fields counts as existing (any extension but "ext").
struct LayerFileRules {
    bool restricted = false;
    bool integerWidth = false;
    bool existingWithFields = false;
};
LayerFileRules RulesOfLayerFile(const std::wstring& fileName);

// The buttons the page shows on activation.
struct PageButtons {
    bool add, modify, remove;
};
PageButtons VisibleButtons(bool readOnly, int definitions, int features, bool existing);

// The range the maximum-characters (or digits) box takes for a kind.
struct WidthRange {
    int minimum, maximum;
};
WidthRange WidthRangeOf(int kind, int minimumWidth, int decimals, bool integerWidth);

// Whether a name is an automatic GPS-quality field of the geometry whose stored type is `type`.
bool IsAutomaticName(const AutoAttributeList& list, const std::wstring& name, int geometryKind, int type);
