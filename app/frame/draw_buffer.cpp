#include "app/frame/draw_buffer.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);

gdi::Rect Intersection(const gdi::Rect& a, const gdi::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

void DrawBuffer::Draw(gdi::DeviceContext& dc) {
    gdi::Rect r;
    if (!host_->GetClientRect(r))
        return;
    const int dpi = dc.GetDeviceCaps(gdi::LogPixelsY);
    // The pictures follow a change of the client size (a desktop window resizes; the handheld's
    // never does).
    if (Picture(kFrame).Width() != r.right || Picture(kFrame).Height() != r.bottom) {
        for (gdi::Bitmap& picture : pictures_)
            picture = gdi::Bitmap(r.right, r.bottom, kWhite);
        cached_ = false;
    }
    gdi::Bitmap& frame = Picture(kFrame);
    if (frame.IsNull())
        return;
    frame.Fill(kWhite);
    {
        // A fresh context each frame, so that no drawing state outlives its frame.
        gdi::DeviceContext background(frame, dpi);
        host_->DrawBackground(background);
    }
    if (!host_->IsBackgroundIncomplete()) {
        cache_ = 1 - cache_;
        cached_ = true;
        panX_ = 0, panY_ = 0;
    }
    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), frame, r.left, r.top, gdi::Rop::SrcCopy);
    // The overlay goes straight onto the window's picture over the copy, through a context of its
    // own clipped to the client area, as it went into a frame of its own that was then copied.
    gdi::Rect clip = r;
    if (gdi::Rect windowClip; dc.GetClipRect(windowClip))
        clip = Intersection(clip, windowClip);
    if (clip.IsEmpty())
        return;
    gdi::DeviceContext overlay(dc.Target(), dpi);
    const gdi::Point origin = dc.GetViewportOrg();
    overlay.SetViewportOrg(origin.x, origin.y);
    overlay.SetClipRect(clip);
    host_->DrawOverlay(overlay);
}

void DrawBuffer::Scroll(gdi::DeviceContext& dc, int dx, int dy) {
    gdi::Rect r;
    if (!host_->GetClientRect(r) || r.right <= 0 || r.bottom <= 0)
        return;
    panX_ += dx;
    panY_ += dy;
    // The cache shifted by the whole pan, straight onto the window; the strips it leaves are white.
    gdi::Rect shown{};
    if (cached_) {
        const int width = r.right - std::abs(panX_) - r.left;
        const int height = r.bottom - std::abs(panY_) - r.top;
        if (width > 0 && height > 0) {
            const gdi::Rect shifted{std::max(panX_, 0), std::max(panY_, 0), std::max(panX_, 0) + width,
                                    std::max(panY_, 0) + height};
            shown = Intersection(shifted, r);
        }
    }
    if (shown.IsEmpty()) {
        dc.FillSolidRect(r, kWhite);
        return;
    }
    dc.BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), Picture(kCache), shown.left - panX_,
              shown.top - panY_, gdi::Rop::SrcCopy);
    for (const gdi::Rect& strip :
         {gdi::Rect{r.left, r.top, r.right, shown.top}, gdi::Rect{r.left, shown.bottom, r.right, r.bottom},
          gdi::Rect{r.left, shown.top, shown.left, shown.bottom},
          gdi::Rect{shown.right, shown.top, r.right, shown.bottom}})
        if (!strip.IsEmpty())
            dc.FillSolidRect(strip, kWhite);
}
