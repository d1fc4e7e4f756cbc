// Filling a report list as the station and search lists do: rows of three texts appended one by one
// into a hidden list (the station dialog's way: filled, sorted, then shown) or a shown one, up to
// the first paint. Reported against the row count, so that the fit shows
// whether the cost stays linear.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "app/forms/report_ctrl.h"
#include "platform/text/format.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace {

const ui::DialogTemplate& ListTemplate() {
    static std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::Parse(R"(
DIALOG 1 0 0 160 200
CAPTION "Stations"
BEGIN
    LISTVIEW 1039 0 0 160 200 REPORT SINGLESEL
END
)");
    return *module->FindDialog(1);
}

class ListDialog : public ui::Dialog {
public:
    ListDialog() : Dialog(ListTemplate()) {}
    bool OnInitDialog() override {
        Attach(1039, list);
        return Dialog::OnInitDialog();
    }
    CReportCtrl list;
};

void Fill(benchmark::State& state, bool shown) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<ListDialog>();
        dialog->CreateModeless();
        dialog->Show();
        dialog->list.SetColumns(L"Mount,80;Distance,2,60;Format,80");
        dialog->list.SetGridLines(true);
        if (!shown)
            dialog->list.Hide();
        ui::ProcessEvents();
        state.ResumeTiming();
        for (int r = 0; r < rows; ++r)
            dialog->list.InsertRow(dialog->list.GetItemCount(), {text::Format(L"MOUNT%05d", r),
                                                                 text::Format(L"%d.%d", r % 977, r % 10), L"RTCM 3.2"});
        dialog->list.SortItems(0, true);
        dialog->list.SelectItem(0, false);
        dialog->list.Show();
        ui::ProcessEvents();
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(rows);
}

void BM_ReportListFillHidden(benchmark::State& state) {
    Fill(state, false);
}
BENCHMARK(BM_ReportListFillHidden)->Arg(1000)->Arg(3000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_ReportListFillShown(benchmark::State& state) {
    Fill(state, true);
}
BENCHMARK(BM_ReportListFillShown)->Arg(1000)->Arg(3000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
