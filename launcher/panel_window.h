// The launcher panel's window (class "vOdizevoruWndClass"): paints the current group from the
// panel model off screen and copies it in one go, turns the pen into the model's gestures, answers
// the home screen's clear-cache and query-refresh messages, and builds the item icons on timer 2,
// ShowIconSec half seconds after a refresh, so that the home screen comes up quickly.
#pragma once

#include "launcher/panel_model.h"
#include "platform/gdi/image_list.h"
#include "platform/shell/home_screen_item.h"
#include "platform/ui/message_target.h"
#include "platform/ui/window.h"

#include <array>
#include <memory>

namespace launcher {

inline constexpr const wchar_t* kPanelClassName = L"vOdizevoruWndClass";
inline constexpr int kIconTimer = 2;

class PanelWindow : public ui::Window, public ui::MessageTarget {
public:
    // `model` is the library's settings model; `services` the host's (may be null).
    PanelWindow(LauncherModel& model, const HomeScreenServices* services);
    ~PanelWindow() override;

    bool CreatePanel(ui::Window* parent);
    PanelModel& Panel() { return panel_; }
    bool IconsBuilt() const { return iconsBuilt_; }
    // The name tip's text while it is shown; empty when hidden.
    std::wstring TipText() const;

    // Loads every group's bitmaps (background, settings icon, arrows) from the files or built in.
    void LoadGroupBitmaps();
    // One icon per item of every group, 32 and 16 pixels.
    void BuildIconLists();
    // The options dialog closed: first enabled group, bitmaps reloaded, refresh pending.
    void OptionsClosed();
    // Draws the panel as PaintPanel does into `dc` (the client size).
    void PaintPanel(gdi::DeviceContext& dc);

    std::intptr_t OnUserMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
    std::wstring ClassName() const override { return kPanelClassName; }
    void OnPaint(gdi::DeviceContext& dc) override;
    void OnTimer(int id) override;
    void OnSize(int width, int height) override;
    bool OnStylusDown(ui::Point p) override;
    bool OnStylusUp(ui::Point p) override;
    bool OnPressAndHold(ui::Point p) override;

private:
    struct GroupImages {
        gdi::Bitmap background, previous, next, tabScroll, settings;
        gdi::ImageList large{32, 32};
        gdi::ImageList small{16, 16};
    };
    class NameTip;

    void Execute(const std::wstring& file, const std::wstring& arguments);
    void OpenOptions();
    int TextWidth(const std::wstring& text, bool current) const;
    void DrawTab(gdi::DeviceContext& dc, const PanelModel::Tab& tab, int index, int y);

    LauncherModel& model_;
    const HomeScreenServices* services_;
    PanelModel panel_;
    std::array<GroupImages, kGroupCount> images_;
    gdi::Font font_;
    gdi::Font currentFont_;
    std::unique_ptr<NameTip> tip_;
    bool iconsBuilt_ = false;
    ui::Point holdPoint_;
};

} // namespace launcher
