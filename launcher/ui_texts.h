// The launcher's user-interface texts: a table of 84 texts per language, chosen by the `language`
// setting (index x 84 + text number). One language (index 0) is compiled in; an index without a
// table falls back to it.
#pragma once

namespace launcher {

inline constexpr int kTextCount = 84;

// Text `number` (0..83) of language `language`; empty for a number outside the table.
const wchar_t* UiText(int language, int number);

// Numbers of the texts the dialogs use.
enum TextId {
    TxMargins = 0, TxSkin = 1, TxSkin2 = 2, TxAbout = 3, TxFile = 10, TxOptions = 11, TxName = 12,
    TxFilePath = 13, TxCommandLine = 14, TxImportQuestion = 15, TxImport = 16, TxDeleteQuestion = 17,
    TxDelete = 18, TxMain = 19, TxLanguage = 20, TxGroups = 21, TxIconMargins = 23, TxHorizontal = 24,
    TxVertical = 25, TxWindowMargins = 26, TxLeft = 27, TxRight = 28, TxTop = 29, TxBottom = 30,
    TxIconSize = 31, TxBackgroundBitmap = 32, TxStretchBackground = 33, TxSettingsIconBitmap = 34,
    TxTabBorder = 35, TxArrowIcon = 36, TxReverseArrows = 37, TxAdd = 38, TxEdit = 39, TxDeleteButton = 40,
    TxUp = 41, TxDown = 42, TxCut = 43, TxCopy = 44, TxPaste = 45, TxImportPath = 46, TxSelectMultiple = 47,
    TxCancel = 48, TxSelectFile = 49, TxIcon = 50, TxIconNameWidth = 51, TxIconNameEnable = 52,
    TxTooManyQuestion = 53, TxTooManyTitle = 54, TxTabFixWidth = 55, TxTabWidth = 56, TxTabLineExtend = 57,
    TxMenuAtBottom = 58, TxIconNameBottom = 59, TxIconNameHeight = 60, TxSettingsIcon = 61,
    TxSettingsIconShortcut = 62, TxTab = 63, TxMenuBarEnable = 64, TxSettings = 65, TxPanelHeight = 66,
    TxSystem = 67, TxTabBorder3d = 68, TxSettingIconEnable = 69, TxArrowIconsEnable = 70, TxChangeIcon = 71,
    TxNext = 72, TxPrevious = 73, TxZero = 74, TxIconPath = 75, TxIconHandle = 76, TxSelectAll = 77,
    TxCheck = 78, TxHelp = 79, TxMenuBarMargin = 81, TxTabWrapAround = 82, TxTapEmptyAdvance = 83
};

} // namespace launcher
