// Opening a large DXF job through File > Open in the program's shown main window: the drawing is
// read on a worker behind the wait form, and the main window keeps painting and firing its timers
// all the while.
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/map/vector_layer.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/storage/dxf/dxf_map.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kPairs = 10000;
const std::wstring kJob = L"\\My Documents\\large.dxf";

// An R12 drawing of kPairs POINTs and kPairs three-vertex 3-D POLYLINEs on 10 layers.
void WriteLargeDrawing(const std::string& hostPath) {
    std::FILE* out = std::fopen(hostPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("  0\nSECTION\n  2\nENTITIES\n", out);
    for (int i = 0; i < kPairs; ++i) {
        const double x = 500000.0 + i * 0.731, y = 4000000.0 + (i % 977) * 1.37;
        std::fprintf(out, "  0\nPOINT\n  8\nLAYER%d\n 10\n%.8f\n 20\n%.8f\n 30\n%.8f\n", i % 10, x, y, 100.0 + i % 50);
        std::fprintf(out, "  0\nPOLYLINE\n  8\nLAYER%d\n 66\n     1\n 70\n     8\n", i % 10);
        for (int v = 0; v < 3; ++v)
            std::fprintf(out, "  0\nVERTEX\n  8\nLAYER%d\n 10\n%.8f\n 20\n%.8f\n 30\n%d.0\n 70\n    32\n", i % 10,
                         x + 1.5 * v, y + 0.25 * v, v + 1);
        std::fprintf(out, "  0\nSEQEND\n  8\nLAYER%d\n", i % 10);
    }
    std::fputs("  0\nENDSEC\n  0\nEOF\n", out);
    ASSERT_EQ(std::fclose(out), 0);
}

// The worker's open waits at the read drawing until the window has been seen answering, or
// until a deadline that only reports a hang.
std::atomic<bool> g_reading{false}, g_release{false};
std::atomic<std::thread::id> g_readOn;

void HoldOpen(DxfMap::SaveStage stage) {
    if (stage != DxfMap::kOpenRead)
        return;
    g_readOn = std::this_thread::get_id();
    g_reading = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!g_release && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QWidget* VisibleWindow(const QString& title, bool titled) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && (top->windowTitle() == title) == titled)
            return top;
    return nullptr;
}

class JobOpenWait : public frame_testing::ProgramRoot {
protected:
    void TearDown() override {
        DxfMap::SetSaveHook(nullptr);
        ProgramRoot::TearDown();
    }
};

TEST_F(JobOpenWait, a_large_dxf_job_opens_behind_the_wait_form_while_the_window_keeps_answering) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    WriteLargeDrawing(Host("My Documents/large.dxf"));
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\large.prj", GetWgs84Wkt() + L"\n"));
    ui::MessageBoxRecorder boxes; // no receiver: "Cannot connect GPS"
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    const QString waitTitle = QString::fromStdWString(ui::LoadString(IDS_WAIT_OPEN_JOB));
    QWidget* mainWindow = VisibleWindow(waitTitle, false);
    ASSERT_NE(mainWindow, nullptr);
    // While the worker holds the read drawing: the form is up over the main window, its texts
    // change as the seconds pass, and the main window's timers keep firing.
    int ticksHeld = 0;
    QWidget* form = nullptr; // gone once the open returns
    QWidget* formParent = nullptr;
    QStringList formTexts;
    bool formChanged = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!g_reading || g_release)
            return;
        ++ticksHeld;
        form = form != nullptr ? form : VisibleWindow(waitTitle, true);
        if (form == nullptr)
            return;
        formParent = form->parentWidget();
        QStringList texts;
        for (const QLabel* label : form->findChildren<QLabel*>())
            texts << label->text();
        formChanged = formChanged || (!formTexts.isEmpty() && texts != formTexts);
        formTexts = texts;
        if (ticksHeld >= 5 && formChanged)
            g_release = true;
    });
    look.start(20);
    DxfMap::SetSaveHook(HoldOpen);
    ui::ScopedFileDialogHook chooser([](const ui::FileDialogCall&, std::wstring& path) {
        path = kJob;
        return true;
    });
    app.OnFileOpen();
    look.stop();
    DxfMap::SetSaveHook(nullptr);

    EXPECT_TRUE(g_release) << "the window never answered during the open";
    EXPECT_EQ(formParent, mainWindow);
    EXPECT_TRUE(formChanged);
    EXPECT_GE(ticksHeld, 5);
    EXPECT_NE(g_readOn.load(), std::this_thread::get_id());
    EXPECT_EQ(VisibleWindow(waitTitle, true), nullptr);
    CKVBDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->jobReady, 1);
    Map& job = doc->GetJobMap();
    ASSERT_EQ(job.GetVectorLayerCount(), 10);
    int features = 0;
    for (int i = 0; i < job.GetVectorLayerCount(); ++i)
        features += static_cast<VectorLayer*>(job.GetVectorLayer(i))->GetStorage()->GetFeatureCount();
    EXPECT_EQ(features, 2 * kPairs);
    app.OnExit();
    for (int i = 0; i < 20 && app.GetMainWindow() != nullptr; ++i)
        ui::ProcessEvents(10);
    app.ExitInstance();
}

} // namespace
