// The entries of one attribute value by its kind, shared by the attribute page and the feature
// form: the numeric, yes/no and time editors, the date picker (then the time editor for a date
// and time), the time editor on a "Time" text, and the menus of a picture ("Camera", "View",
// "Select", "Remove") and of a sound ("Record", "Play", "Remove"). Each says whether the value
// changed; a cancelled editor changes nothing.
#pragma once

#include "app/map/attribute_value.h"

#include <functional>
#include <string>
#include <vector>

class VectorStorage;

namespace ui {
class Window;
}

bool EditNumericValue(ui::Window* parent, VectorStorage& storage, int field, const std::wstring& name,
                      AttributeValue& value);
bool EditYesNoValue(ui::Window* parent, const std::wstring& name, AttributeValue& value);
bool EditTimeSlot(ui::Window* parent, AttributeValue& value);
// The time editor on a text slot, stored as "%02d:%02d:%02d".
bool EditTimeText(ui::Window* parent, AttributeValue& value);
// A value that holds no valid date opens nothing, unless `todayWhenEmpty`: then the picker opens
// on the device's date.
bool EditDateValue(ui::Window* parent, const std::wstring& name, AttributeValue& value, bool withTime,
                   bool todayWhenEmpty);

// What a picture's or a sound's menu did.
enum class MediaEdit { None, Added, Removed };
// `choose` shows the menu's items and answers the chosen index (-1 for none); `folder` is where a
// new photo or recording goes.
using ChooseItem = std::function<int(const std::vector<std::wstring>&)>;
MediaEdit EditImageValue(ui::Window* parent, AttributeValue& value, const std::wstring& folder,
                         const ChooseItem& choose);
MediaEdit EditVoiceValue(ui::Window* parent, AttributeValue& value, const std::wstring& folder,
                         const ChooseItem& choose);

// The folder of a layer's file: its name cut before the last backslash; empty without one.
std::wstring LayerFolderOf(const std::wstring& file);
