#include "app/frame/draw_buffer.h"

#include <cstdlib>

namespace {
constexpr gdi::ColorRef kWhite = gdi::Rgb(255, 255, 255);
}

void DrawBuffer::Draw(gdi::DeviceContext& dc) {
    gdi::Rect r;
    if (!host_->GetClientRect(r))
        return;
    const int dpi = dc.GetDeviceCaps(gdi::LogPixelsY);
    // The cache is made at the first frame and follows a change of the client size (a desktop
    // window resizes; the handheld's never does).
    if (!cache_ || cache_->GetBitmap().Width() != r.Width() || cache_->GetBitmap().Height() != r.Height())
        cache_ = std::make_unique<gdi::MemoryContext>(r.Width(), r.Height(), kWhite, dpi);
    gdi::MemoryContext frame(r.right, r.bottom, kWhite, dpi);
    if (frame.GetBitmap().IsNull())
        return;
    host_->DrawBackground(frame);
    if (!host_->IsBackgroundIncomplete()) {
        cache_->GetBitmap().Fill(kWhite);
        cache_->BitBlt(r.left, r.top, r.Width(), r.Height(), frame, r.left, r.top, gdi::Rop::SrcCopy);
        panX_ = 0, panY_ = 0;
    }
    host_->DrawOverlay(frame);
    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), frame, r.left, r.top, gdi::Rop::SrcCopy);
}

void DrawBuffer::Scroll(gdi::DeviceContext& dc, int dx, int dy) {
    gdi::Rect r;
    if (!host_->GetClientRect(r))
        return;
    gdi::MemoryContext frame(r.right, r.bottom, kWhite, dc.GetDeviceCaps(gdi::LogPixelsY));
    if (frame.GetBitmap().IsNull())
        return;
    panX_ += dx;
    panY_ += dy;
    if (cache_) {
        const int width = r.right - std::abs(panX_) - r.left;
        const int height = r.bottom - std::abs(panY_) - r.top;
        if (width > 0 && height > 0)
            frame.BitBlt(std::max(panX_, 0), std::max(panY_, 0), width, height, *cache_, std::max(-panX_, 0),
                         std::max(-panY_, 0), gdi::Rop::SrcCopy);
    }
    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), frame, r.left, r.top, gdi::Rop::SrcCopy);
}
