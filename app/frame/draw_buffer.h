// Flicker-free drawing of a window that shows a map: each frame is composed off screen from a slow
// background (the maps, whose drawing may be interrupted) and a fast overlay, then copied to the
// window in one step. The last complete background is cached, so that while the user drags the
// picture the cache is shown shifted without drawing the maps again. The two pictures (the cache and
// the one being drawn) live as long as the buffer and trade places when a drawing completes, so a
// frame costs one copy onto the window and no allocation.
#pragma once

#include "platform/gdi/device_context.h"

// The window side of a DrawBuffer. The buffer never owns its host; the host outlives it.
class DrawHost {
public:
    virtual ~DrawHost() = default;
    // The slow part, into a memory context covering the client rectangle.
    virtual void DrawBackground(gdi::DeviceContext& dc) = 0;
    // The fast part, on top, into the same context.
    virtual void DrawOverlay(gdi::DeviceContext& dc) = 0;
    // The host window's client rectangle; non-zero on success.
    virtual int GetClientRect(gdi::Rect& rect) = 0;
    // The last DrawBackground did not finish its picture: it is not cached.
    virtual bool IsBackgroundIncomplete() = 0;
};

class DrawBuffer {
public:
    explicit DrawBuffer(DrawHost* host) : host_(host) {}
    DrawBuffer(const DrawBuffer&) = delete;
    DrawBuffer& operator=(const DrawBuffer&) = delete;

    // Forgets the shift of earlier scrolls; the host moved its centre.
    void Reset() { panX_ = 0, panY_ = 0; }
    // One complete frame onto the window's context: background, cached when complete, overlay.
    void Draw(gdi::DeviceContext& dc);
    // Adds (dx, dy) to the shift and shows the cached background shifted by the whole of it; the
    // strips it uncovers are white.
    void Scroll(gdi::DeviceContext& dc, int dx, int dy);

    int PanX() const { return panX_; }
    int PanY() const { return panY_; }
    // The cached background (null before the first complete Draw).
    const gdi::Bitmap* Cache() const { return cached_ ? &Picture(kCache) : nullptr; }

private:
    enum Role { kCache, kFrame };
    // The picture in each role; the two trade roles when a drawing completes.
    gdi::Bitmap& Picture(Role role) { return pictures_[role == kCache ? cache_ : 1 - cache_]; }
    const gdi::Bitmap& Picture(Role role) const { return pictures_[role == kCache ? cache_ : 1 - cache_]; }

    DrawHost* host_;
    int panX_ = 0, panY_ = 0;
    bool cached_ = false;
    gdi::Bitmap pictures_[2];
    int cache_ = 0;
};
