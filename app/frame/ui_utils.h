// Small helpers the whole user interface shares: the job document, point sizes in screen pixels,
// the VGA test, the large-keyboard switch, string splitting, layer paths relative to a map file's
// folder, and the combo box whose list opens to a useful height. UI thread only.
#pragma once

#include "app/forms/split_string.h"
#include "platform/ui/combo_box.h"

#include <cstddef>
#include <string>
#include <vector>

class CKVBDoc;

// Pixels of a size in points on the screen (vertically and horizontally): dpi x points x 1/72 in
// single precision, plus 0.5, truncated. The screen is asked at every call.
int PointsToPixelsY(float points);
int PointsToPixelsX(float points);
int ScreenPixelsPerInchY();
// A portrait VGA screen: at least 480 pixels wide and 640 high.
bool IsVgaScreen();

bool GetUseLargeKeyboard();
void SetUseLargeKeyboard(bool large);


// The folder of a device path, beginning and ending with a backslash; empty without a backslash.
std::wstring GetPathFolder(const std::wstring& path);
// Puts `baseFolder` before a relative path in the buffer; the buffer changes only when the result
// fits with its NUL. False when the path is empty or absolute or the base is empty.
bool MakeAbsolutePath(const std::wstring& baseFolder, wchar_t* path, std::size_t capacity);
// Removes the first occurrence of `baseFolder` and everything before it from an absolute path.
bool MakeRelativePath(const std::wstring& baseFolder, wchar_t* path, std::size_t capacity);

// The job document of the main window; null when there is no main window or document.
CKVBDoc* GetMainDocument();

// A combo box whose list opens eight entries tall, or just tall enough for fewer.
class CMyComboBox : public ui::ComboBox {
public:
    // The drop-down notification: sets the list height.
    void OnDropdown();
    // Item height x min(count + 2, 8).
    static int ListHeight(int itemHeight, int count);
};
