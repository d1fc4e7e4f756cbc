// Static texts (left, centred or right aligned; NOTIFY makes a tap send Clicked) and pictures (an
// icon or bitmap by resource id, or one set by code).
#pragma once

#include "platform/ui/control.h"

namespace ui {

class Static : public Control {
public:
    Static() : Control(ControlKind::Label) {}
};

class Picture : public Control {
public:
    Picture() : Control(ControlKind::Bitmap) {}
    void SetBitmap(const gdi::Bitmap& bitmap);
    // The bitmap drawn with its pixels of colour `transparent` left out, as an icon with its mask.
    void SetBitmap(const gdi::Bitmap& bitmap, gdi::ColorRef transparent);
    bool SetIconResource(int id);
    bool SetBitmapResource(int id);
};

} // namespace ui
