/*
 * Maps a text number to a fixed English string, with numbers outside the table giving an empty
 * one.
 */
#include "launcher/ui_texts.h"

namespace launcher {

namespace {

// A text's position is its number, so the order must match the TextId values in the header;
// inserting a text in the middle would shift all later ones. Equal texts keep separate places,
// such as "Delete" at 18 and 40. An initializer too few would leave a null pointer at the end.
const wchar_t* const kTexts[kTextCount] = {
    L"Margins", L"Skin", L"Skin2", L"About",
    L"Please uninstall from setting. Rudizodiv can't uninstall from TODAY screen.", L"Info",
    L"Delete Rudizodiv information?", L"Uninstall", L"Delete today information?",
    L"The information was deleted. Please uninstall.", L"File", L"Options", L"Name", L"File path",
    L"Command line", L"Import shortcuts to current group?", L"Import", L"Delete selected item(s)?", L"Delete",
    L"Main", L"Language", L"Groups", L"Lines of icons", L"Icon margins", L"Horizontal", L"Vertical",
    L"Window margins", L"Left", L"Right", L"Top", L"Bottom", L"Icon size", L"Background bitmap",
    L"Stretch background bitmap", L"Settings icon (18x18 bitmap)", L"Tab with border", L"Arrow icon (18x18 bitmap)",
    L"Reverse arrow positions", L"Add", L"Edit", L"Delete", L"Up", L"Down", L"Cut", L"Copy", L"Paste",
    L"Import path", L"Select multiple", L"Cancel", L"Select file", L"Icon", L"Icon name width", L"Icon name enable",
    L"Added files reach more than 200, Do you want to continue?", L"Too many files imported", L"Tab set to fix width",
    L"Tab width", L"Tab with line extend", L"Menu bar at bottom", L"Icon name at bottom", L"Icon name height",
    L"Settings icon", L"Settings icon short cut (tap and hold)", L"Tab", L"Menu bar enable", L"Settings",
    L"Rudizodiv height", L"System", L"Tab border 3D", L"Setting icon enable", L"Arrow icons enable", L"Change icon",
    L"Next", L"Previous", L"Zero", L"Icon path", L"Icon handle", L"Select all", L"Check", L"Help", L"Help and credit",
    L"Menu bar margin", L"Tab with line wrap around", L"Tap empty space advance to next group",
};

} // namespace

// The range test runs before the table is indexed, so -1 and 84 both give the empty literal. The
// result is static storage: callers need no null check and must not free it.
const wchar_t* UiText(int, int number) {
    // Only table 0 exists: every language index reads it.
    return number >= 0 && number < kTextCount ? kTexts[number] : L"";
}

} // namespace launcher
