// The GSM sheet by role and the dialing dialog's states, polled off the UI thread.
#include "app/config/links/dialing_dialog.h"
#include "app/config/links/gsm_config_sheet.h"
#include "app/config/links/link_resources.h"
#include "fake_link_receiver.h"
#include "link_forms_fixture.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"

#include <QCoreApplication>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>

namespace {

class GsmSheetTest : public LinkFormsTest {
protected:
    void Run(CGsmConfigSheet& sheet, const std::function<void(ui::Dialog&)>& onPage) {
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            onPage(*sheet.GetPage(0));
            d.PressButton(ui::IdOk);
        });
        sheet.DoModal();
    }
};

TEST_F(GsmSheetTest, a_base_asks_only_the_pin_at_the_top_and_a_rover_without_pin_only_the_number) {
    {
        CGsmConfigSheet base(nullptr, IDS_GSM_MODEM_SETTINGS, CGsmConfigSheet::kBase);
        base.pinShown = 1;
        base.pin = L"4321";
        base.phone = L"+38640111222";
        Run(base, [](ui::Dialog& page) {
            EXPECT_FALSE(page.Item(IDC_GSM_PHONE)->IsVisible());
            EXPECT_TRUE(page.Item(IDC_GSM_PIN)->IsVisible());
            EXPECT_EQ(page.Item(IDC_GSM_PIN_LABEL)->GetWindowRect().top, 20);
            EXPECT_EQ(page.Item(IDC_GSM_PIN)->GetText(), L"4321");
        });
        EXPECT_EQ(base.pin, L"4321");
        EXPECT_EQ(base.phone, L"");
    }
    {
        CGsmConfigSheet rover(nullptr, IDS_GSM_MODEM_SETTINGS, CGsmConfigSheet::kRover);
        rover.pin = L"9999";
        Run(rover, [](ui::Dialog& page) {
            EXPECT_FALSE(page.Item(IDC_GSM_PIN)->IsVisible());
            page.ItemAs<ui::ComboBox>(IDC_GSM_PHONE)->SetText(L"+38640123456");
        });
        EXPECT_EQ(rover.pin, L"") << "a hidden PIN is not handed back";
        EXPECT_EQ(rover.phone, L"+38640123456");
    }
    // The number was stored and comes back in the box; with the PIN asked, choosing it fills the PIN.
    {
        CGsmConfigSheet rover(nullptr, IDS_GSM_MODEM_SETTINGS, CGsmConfigSheet::kRover);
        rover.pinShown = 1;
        Run(rover, [](ui::Dialog& page) {
            auto* phones = page.ItemAs<ui::ComboBox>(IDC_GSM_PHONE);
            ASSERT_EQ(phones->GetCount(), 1);
            page.Item(IDC_GSM_PIN)->SetText(L"1234");
            phones->PickByUser(0);
            EXPECT_EQ(page.Item(IDC_GSM_PIN)->GetText(), L"") << "stored with the hidden PIN: empty";
        });
    }
}

// A modem that reports a scripted state per read; reads may be slow.
class ScriptedModem : public FakeLinkReceiver {
public:
    std::deque<int> states; // -1: the read fails
    std::atomic<int> reads{0};
    std::shared_future<void> gate; // when set, a read waits for it
    bool QueryModem(int& state) override {
        ++reads;
        if (gate.valid())
            gate.wait();
        std::lock_guard<std::mutex> guard(lock);
        if (states.empty())
            return false;
        const int next = states.front();
        if (states.size() > 1)
            states.pop_front();
        if (next < 0)
            return false;
        state = next;
        return true;
    }
    std::mutex lock;
};

// Runs one dialing dialog driving its ticks by hand: each tick starts a read and waits for it to
// be collected, as the 1 s timer and the collecting timer would.
struct DialRun {
    int result = 0;
    int state = 0;
    std::vector<std::wstring> texts;
};
DialRun Dial(ScriptedModem& modem, const std::wstring& name, int ticks) {
    DialRun run;
    CDialingDialog dialog(&modem, nullptr);
    dialog.name = name;
    dialog.tickMs = 24 * 3600 * 1000; // only the test's ticks
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        run.texts.push_back(d.Item(IDC_DIALING_STATUS)->GetText());
        for (int i = 0; i < ticks && d.IsCreated(); ++i) {
            dialog.Tick();
            while (dialog.Reading())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            dialog.Collect(); // unless the collecting timer was first
            run.texts.push_back(d.Item(IDC_DIALING_STATUS)->GetText());
        }
    });
    run.result = dialog.DoModal();
    run.state = dialog.state;
    return run;
}

TEST_F(GsmSheetTest, dialing_shows_the_dots_of_the_shared_counter_and_ends_on_line_or_on_failure) {
    CDialingDialog::ResetDotCount();
    ScriptedModem modem;
    modem.states = {3};
    const DialRun calling = Dial(modem, L"0123", 5);
    EXPECT_EQ(calling.texts, (std::vector<std::wstring>{L"Dialing  0123 ...", L"Dialing  0123", L"Dialing  0123.",
                                                        L"Dialing  0123..", L"Dialing  0123...", L"Dialing  0123"}));
    EXPECT_EQ(CDialingDialog::DotCount(), 1) << "kept for the next dialog";

    const struct {
        std::deque<int> states;
        int state;
        const wchar_t* last;
    } cases[] = {{{5}, 5, L"Dialing succeed!"},
                 {{6}, 6, L"Dialing failed!"},
                 {{1}, 1, L"Dialing failed!"},
                 {{-1, 2, 5}, 5, L"Dialing succeed!"}}; // a failed read changes nothing
    for (const auto& c : cases) {
        modem.states = c.states;
        const DialRun run = Dial(modem, L"", 3);
        EXPECT_EQ(run.state, c.state);
        EXPECT_EQ(run.result, ui::IdCancel);
        EXPECT_EQ(run.texts.front(), L"Dialing...");
        EXPECT_EQ(run.texts.back(), c.last);
    }
}

TEST_F(GsmSheetTest, close_answers_while_a_read_is_still_running_and_leaves_the_state_at_four) {
    ScriptedModem modem;
    modem.states = {5};
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    modem.gate = opened;
    int result = 0;
    {
        CDialingDialog dialog(&modem, nullptr);
        dialog.tickMs = 24 * 3600 * 1000;
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            dialog.Tick();
            dialog.Tick(); // a tick while the read runs starts no second one
            d.PressButton(ui::IdCancel);
        });
        // The read is held until after the run: were Close to wait for it, this would never return.
        result = dialog.DoModal();
        EXPECT_EQ(dialog.state, 4) << "the owner reads this as a failed call";
        gate.set_value();
    }
    EXPECT_EQ(result, ui::IdCancel);
    EXPECT_EQ(modem.reads.load(), 1);
}

} // namespace
