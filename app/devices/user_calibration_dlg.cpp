/*
 * Runs the e-compass calibration as a sequence driven by a timer, and draws its progress.
 * OnInitDialog takes the sensors over from the compass thread, OnStart resets the run, and OnTimer
 * samples, fills sectors and closes each turn until the run is done, when FaceDown measures the z
 * axis and saves. The channels' history, ranges and fitted models are shared with the compass
 * object, so the steps that change them mostly hold its lock. Once the compass has started, each
 * way of closing through OnCancel or EndPath restarts its thread.
 */
#include "app/devices/user_calibration_dlg.h"

#include "app/devices/e_compass_resources.h"
#include "app/devices/numerics/nlsq_models.h"
#include "app/devices/sensor_calib_base.h"
#include "app/devices/sensor_norvalt.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr unsigned kIconExclamation = ui::MbIconWarning;

// Process-wide, as the calibration keeps them between runs.
int passCounter = 0;
// Nonzero asks the next computed heading to set referenceAngle_. It is raised at the first valid
// reading of a run and after each turn that leaves sectors empty.
int referencePending = 0;

int Points(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiY());
}

int Message(int id, unsigned flags) {
    return ui::MessageBoxById(id, flags);
}

gdi::Point Polar(const gdi::Point& centre, double radius, double degrees) {
    // Screen angles: 0 at the top, clockwise.
    const double a = degrees * kDegree;
    // The cosine is subtracted because screen y grows downwards: radius 100 at 90 degrees lands
    // 100 pixels right of the centre, at 0 degrees 100 pixels above it.
    return {centre.x + static_cast<int>(std::lround(radius * std::sin(a))),
            centre.y - static_cast<int>(std::lround(radius * std::cos(a)))};
}

} // namespace

// The drawing area: a child window that shows the memory context.
class CUserCalibrationDlg::Rose : public ui::Window {
public:
    explicit Rose(CUserCalibrationDlg& owner) : owner_(owner) {}
    void OnPaint(gdi::DeviceContext& dc) override { owner_.Draw(dc); }

private:
    CUserCalibrationDlg& owner_;
};

CUserCalibrationDlg::CUserCalibrationDlg(ECompass& compass, ui::Window* parent)
    : ui::Dialog(IDD_USER_CALIBRATION, parent), compass_(compass) {
    OnCommand(IDC_CALIBRATION_START, [this] { OnStart(); });
}

CUserCalibrationDlg::~CUserCalibrationDlg() {
    KillCalibrationTimer();
}

int CUserCalibrationDlg::PassCounter() {
    return passCounter;
}

// With 20 sectors, 18 is a multiple of both 3 and 2, so its exclusion has to be tested before the
// two pass rules. Sectors such as 1 are accepted only from pass 2 on, so a full history takes at
// least three turns.
bool CUserCalibrationDlg::SectorTaken(int sector, int pass, int sectors) {
    if (pass <= 1 && sector == sectors - 2)
        return false;
    if (pass == 0)
        return sector % 3 == 0;
    if (pass == 1)
        return sector % 2 == 0;
    return true;
}

bool CUserCalibrationDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    font_ = gdi::Font::FromTenthPoints(98, L"Arial", ui::ScreenDpiY(), 700); // 9.75 points
    for (int id : {static_cast<int>(IDC_CALIBRATION_START), static_cast<int>(ui::IdCancel)})
        if (ui::Control* button = Item(id))
            button->SetFont(font_);
    // When the compass can't start, the dialog ends before the memory context and the drawing
    // window exist; Draw therefore tests for the context.
    if (!compass_.Start()) {
        Message(IDS_ECOMPASS_CANNOT_INIT, ui::MbOk);
        EndDialog(ui::IdCancel);
        return true;
    }
    // From here on the readings come from this dialog's own ReadAll calls, until EndPath or
    // OnCancel starts the thread again.
    compass_.StopThread();
    const gdi::Rect client = GetClientRect();
    int bottom = client.bottom;
    if (ui::Control* start = Item(IDC_CALIBRATION_START))
        bottom = start->GetWindowRect().top - 2;
    // The drawing area ends 2 pixels above the Start button; if that leaves no height, the full
    // client height is used.
    area_ = {0, 0, client.Width(), bottom > 0 ? bottom : client.bottom};
    // Created once, at least 1 by 1 pixel. It keeps this size when MoveOnFirstPaint shortens the
    // area, and Draw copies only the part that area_ covers.
    memory_ = std::make_unique<gdi::MemoryContext>(area_.Width() > 0 ? area_.Width() : 1,
                                                   area_.Height() > 0 ? area_.Height() : 1, gdi::Rgb(255, 255, 255),
                                                   ui::ScreenDpiY());
    rose_ = std::make_unique<Rose>(*this);
    rose_->Create(this, area_, IDC_CALIBRATION_ROSE);
    return true;
}

// timer_ is also the run's state: at 0, OnTimer ignores ticks and Draw shows the instructions in
// place of the rose. Calling this with no timer running does no harm.
void CUserCalibrationDlg::KillCalibrationTimer() {
    if (timer_ != 0)
        KillTimer(kTimerId);
    timer_ = 0;
}

void CUserCalibrationDlg::OnStart() {
    if (!compass_.IsRunning())
        return;
    compass_.LoadCalibration();
    // Integer division gives 1000 / 12 = 83 ms. If the timer can't be set, the method returns
    // before the history, counters and button are touched.
    if (!SetTimer(kTimerId, 1000 / ticksPerSector_))
        return;
    timer_ = kTimerId;
    SSensorCompass* compass = compass_.GetCompassChannel();
    SSensorAccel* accel = compass_.GetAccelerometerChannel();
    compass_.Lock();
    compass->ResetHistory(sectors_);
    accel->ResetHistory(sectors_);
    for (SSensorBase* c : {static_cast<SSensorBase*>(compass), static_cast<SSensorBase*>(accel)})
        if (c->open)
            c->ResetMinMax();
    compass_.Unlock();
    tick_ = 0;
    // The count and both z sums must be cleared together, because FaceDown divides the sums by
    // this count.
    samples_ = 0;
    zSumCompass_ = zSumAccel_ = 0.0;
    // Leaves the rest of the preparation to the first tick with a valid reading, where the pass
    // counter is reset and the models are set.
    firstRun_ = 1;
    if (ui::Control* start = Item(IDC_CALIBRATION_START))
        start->Enable(false);
    if (rose_)
        rose_->Invalidate();
}

// Unlike FailurePath this shows no message. The stored calibration is loaded before the thread
// resumes, so that the thread doesn't run on half-finished ranges.
void CUserCalibrationDlg::OnCancel() {
    if (compass_.IsRunning()) {
        KillCalibrationTimer();
        compass_.LoadCalibration();
        compass_.StartThread();
    }
    EndDialog(ui::IdCancel);
}

// One tick of the run. The timer_ test drops a tick that was still queued when the timer was
// killed.
void CUserCalibrationDlg::OnTimer(int id) {
    if (id != kTimerId || !compass_.IsRunning() || timer_ == 0)
        return;
    // With 20 sectors and 12 ticks each, a turn is 240 ticks, about 20 seconds, and 240 * 1.5 is
    // 360 degrees. Sector count, ticks per sector and degrees per tick must keep that product, and
    // the sector count must divide 360 because this is an integer division.
    const int sectorWidth = 360 / sectors_;
    const int revolution = sectors_ * ticksPerSector_;
    done_ = 0;
    SSensorCompass* compass = compass_.GetCompassChannel();
    SSensorAccel* accel = compass_.GetAccelerometerChannel();
    // The order matters: the sensors are read only on every twelfth tick, and the axes are tested
    // after a successful read. The end-of-turn work below is also reached only through such a
    // reading.
    if (tick_ % ticksPerSector_ == 0 && compass_.ReadAll() && compass->AllAxesValid(3)) {
        if (firstRun_) {
            compass_.RefreshOffsets();
            compass_.Wait(1000);
            passCounter = 0;
            referencePending = 1;
            compass->ResetHistory(sectors_);
            firstRun_ = 0;
            for (SSensorBase* c : {static_cast<SSensorBase*>(compass), static_cast<SSensorBase*>(accel)}) {
                c->SetModel(kModelEllipse2D);
                // The cast relies on SetModel having just installed the two-dimensional ellipse; a
                // different model kind there would make it invalid.
                static_cast<C_NLsqEllipse2D*>(c->Model())->skew = 1;
            }
        }
        // Widened before subtracting, so that the difference of two extreme raw values can't
        // overflow.
        const long long dx = static_cast<long long>(compass->raw[0]) - compass->previousRaw[0];
        const long long dy = static_cast<long long>(compass->raw[1]) - compass->previousRaw[1];
        const long long dz = static_cast<long long>(compass->raw[2]) - compass->previousRaw[2];
        // Accepts a sample only if the unit has turned a little and stayed level. Changes of 300,
        // -200 and 10 pass, with 500 in the plane; 700 and -400 make 1100 and are rejected, as is
        // a reading with x and y unchanged.
        if ((dx != 0 || dy != 0) && std::llabs(dz) < 80 && std::llabs(dx) + std::llabs(dy) < 1000) {
            compass_.Lock();
            compass->UpdateMinMax(compass->raw[0], compass->raw[1], compass->raw[2]);
            accel->UpdateMinMax(accel->raw[0], accel->raw[1], accel->raw[2]);
            zSumCompass_ += compass->raw[2];
            zSumAccel_ += accel->raw[2];
            double x = 0.0, y = 1.0;
            if (compass->ComputeHeadingVector(x, y, nullptr, 0.5)) {
                // The vector (0, 1) gives 0 degrees and (-1, 0) gives 90; negative results are
                // moved into the range from 0 to 360.
                double angle = std::atan2(-x, y) * 57.29577951308232;
                if (angle < 0.0)
                    angle += 360.0;
                if (referencePending) {
                    // Takes off the way the arrow has already gone in this turn, which leaves the
                    // heading at its start. A heading of 100 at tick 252 is 12 ticks, or 18
                    // degrees, into the turn, so the reference is 82.
                    referenceAngle_ = angle - (tick_ % revolution) * degreesPerTick_;
                    referencePending = 0;
                }
                // Starting half a sector early centres sector 0 on the reference. With reference
                // 82 the sectors start at 73, so heading 100 is 27 degrees in and falls into
                // sector 1.
                double rel = angle - (referenceAngle_ - sectorWidth / 2.0);
                if (rel < 0.0)
                    rel += 360.0;
                int sector = static_cast<int>(rel / sectorWidth);
                if (sector > sectors_ - 1)
                    sector = sectors_ - 1;
                // Only the first sample that reaches an empty sector due in this pass is stored;
                // the accelerometer's reading goes under the same index, so the two histories stay
                // paired.
                if (sector >= 0 && SectorTaken(sector, passCounter, sectors_) && sector < compass->history.Count() &&
                    compass->history[sector].IsEmpty()) {
                    compass->history[sector] = {compass->raw[0], compass->raw[1], compass->raw[2], 0};
                    if (sector < accel->history.Count())
                        accel->history[sector] = {accel->raw[0], accel->raw[1], accel->raw[2], 0};
                }
            }
            // Every accepted sample goes to the models, including those without a heading or in a
            // sector already filled or not yet due.
            compass->AddSampleToModel();
            accel->AddSampleToModel();
            compass_.Unlock();
            ++samples_;
        }
        // Updated after rejected samples too. A lasting jump in the readings is thus rejected
        // once, and the next sample is compared with the new level.
        for (SSensorBase* c : {static_cast<SSensorBase*>(compass), static_cast<SSensorBase*>(accel)})
            for (int i = 0; i < 3; ++i)
                c->previousRaw[i] = c->raw[i];
        // End of a turn, at ticks 240, 480 and so on. If sectors are missing, range and zero are
        // derived from the extremes so far, and the heading reference is taken anew because those
        // values have changed. The result of the ellipse fit isn't tested here.
        if (tick_ != 0 && tick_ % revolution == 0) {
            const bool allFilled = compass->CountFilledHistory() == sectors_;
            bool failed = false;
            if (!allFilled) {
                compass_.Lock();
                failed = !compass->SetRangeZeroFromMinMax();
                if (C_SensorNorvalt* board = SensorBoard())
                    board->FitCompassEllipse(0);
                compass_.Unlock();
                ++passCounter;
                referencePending = 1;
            }
            const int points = compass->Model() != nullptr ? compass->Model()->PointCount() : 0;
            // The run ends when the range can't be set, when all sectors are filled, after the
            // seventh incomplete turn, or with more than 60 points in the compass model.
            done_ = failed || allFilled || passCounter > 6 || points > 3 * sectors_ ? 1 : 0;
        }
    }
    // Counts ticks without a usable reading as well, so the arrow keeps its pace.
    ++tick_;
    if (!done_) {
        if (rose_)
            rose_->Invalidate();
        return;
    }
    // Stopped before any message box opens, since ticks would otherwise keep arriving while it
    // waits for an answer.
    KillCalibrationTimer();
    const int missing = sectors_ - compass->CountFilledHistory();
    if (missing > 0) {
        const int points = compass->Model() != nullptr ? compass->Model()->PointCount() : 0;
        // With sectors missing, only a Yes leads on to the face-down step. If neither limit is
        // met, the run fails without the question being asked.
        if (!(missing > 4 * sectors_ / 5 || points > 3 * sectors_) ||
            Message(IDS_ECOMPASS_STEPS_LIMIT, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes) {
            FailurePath();
            EndPath();
            return;
        }
    }
    FaceDown();
}

// Measures z with the unit turned over, derives the final ranges and ends the dialog. The loop
// repeats for as long as the unit wasn't turned and the user agrees to try again.
void CUserCalibrationDlg::FaceDown() {
    SSensorCompass* compass = compass_.GetCompassChannel();
    SSensorAccel* accel = compass_.GetAccelerometerChannel();
    if (compass == nullptr || accel == nullptr) {
        FailurePath();
        EndPath();
        return;
    }
    // The last z reading of the turns, kept as the face-up value for the turnover test below.
    const int z0 = compass->raw[2];
    for (;;) {
        Message(IDS_ECOMPASS_FACE_DOWN, ui::MbOk);
        compass_.Wait(5000);
        // The face-up mean of z, over the samples of the turns.
        if (samples_ > 0) {
            // Set again in each round, since the face-down update below also works on the z
            // extremes. The mean replaces the single largest reading, and the test on samples_
            // avoids a division by zero.
            compass->maxima[2] = zSumCompass_ / samples_;
            accel->maxima[2] = zSumAccel_ / samples_;
        }
        compass_.ResetMeans();
        // Makes up to 20 readings; failed or incomplete ones are left out of the means.
        for (int i = 0; i < sectors_; ++i)
            if (compass_.ReadAll() && compass->AllAxesValid(3))
                compass_.AccumulateMeans();
        compass->UpdateMinMax(kNoDouble, kNoDouble, compass->means[2]);
        accel->UpdateMinMax(kNoDouble, kNoDouble, accel->means[2]);
        ui::MessageBeep(kIconExclamation);
        // The unit counts as turned over when raw z has moved by more than 400: from 300 to -250
        // is 550 and passes. This compares the latest reading, not the mean.
        if (std::llabs(static_cast<long long>(z0) - compass->raw[2]) > 400) {
            compass_.Lock();
            C_SensorNorvalt* board = SensorBoard();
            // Each step runs only if those before it succeeded, so the ellipse is fitted only
            // after both sensors have their range and zero.
            const bool ok = compass->SetRangeZeroFromMinMax() && accel->SetRangeZeroFromMinMax() && board != nullptr &&
                            board->FitCompassEllipse(0);
            compass_.Unlock();
            if (ok) {
                Message(IDS_ECOMPASS_SUCCESS, ui::MbOk);
                compass_.Lock();
                for (int i = 0; i < 3; ++i)
                    compass->refrOff[i] = compass->setResetOffset[i];
                compass->drift[2] = compass_.GetTemperature();
                accel->drift[2] = compass_.GetTemperature();
                compass_.SetTemperatureReference();
                compass_.Unlock();
                // Saving has to come before loading; in the other order the previously stored
                // calibration would replace the new values.
                compass_.SaveUserCalibration();
                compass_.LoadCalibration();
            } else {
                compass_.LoadCalibration();
                FailurePath();
            }
            EndPath();
            return;
        }
        if (Message(IDS_ECOMPASS_REPEAT, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes) {
            compass_.LoadCalibration();
            FailurePath();
            EndPath();
            return;
        }
    }
}

// Doesn't close the dialog: callers follow it with EndPath. The timer is killed first so that no
// tick is handled while the message is open.
void CUserCalibrationDlg::FailurePath() {
    KillCalibrationTimer();
    Message(IDS_ECOMPASS_FAILURE, ui::MbOk | ui::MbIconError);
    compass_.LoadCalibration();
}

// The dialog result is IdOk after a failed calibration too; it tells only that the dialog wasn't
// cancelled.
void CUserCalibrationDlg::EndPath() {
    compass_.StartThread();
    EndDialog(ui::IdOk);
}

void CUserCalibrationDlg::MoveOnFirstPaint() {
    const int shift = Points(15);
    gdi::Rect r = GetWindowRect();
    // Only the top edge moves, so the window becomes shorter while its bottom stays in place. At
    // 96 dpi the shift is 20 pixels.
    r.top += shift;
    Move(r);
    // The buttons keep their distance from the bottom edge; the drawing area gives up the room.
    for (int id : {static_cast<int>(IDC_CALIBRATION_START), static_cast<int>(ui::IdCancel)}) {
        if (ui::Control* button = Item(id)) {
            gdi::Rect b = button->GetWindowRect();
            b.top -= shift;
            b.bottom -= shift;
            button->Move(b);
        }
    }
    // Keeps at least one pixel of height, however small the window.
    area_.bottom = area_.bottom - shift > area_.top ? area_.bottom - shift : area_.top + 1;
    if (rose_)
        rose_->Move(area_);
}

// Redraws the whole picture in memory and copies it to the screen in one step, so no half-drawn
// state is visible.
void CUserCalibrationDlg::Draw(gdi::DeviceContext& screen) {
    if (!memory_ || !compass_.IsRunning())
        return;
    gdi::MemoryContext& dc = *memory_;
    const int width = area_.Width(), height = area_.Height();
    dc.FillSolidRect({0, 0, width, height}, gdi::Rgb(255, 255, 255));
    if (firstPaint_) {
        // Once, after this paint: 15 points lower and 15 points shorter, as wide as before.
        firstPaint_ = 0;
        // Posted, so that the windows are moved after this paint and not in the middle of it. The
        // flag is cleared first, so the move is queued once.
        Post([this] { MoveOnFirstPaint(); });
    }
    // The rose takes two thirds of the width: 300 pixels give a side of 200 and a left edge at 50.
    const int side = 2 * width / 3;
    const gdi::Rect target{(width - side) / 2, Points(30), (width - side) / 2 + side, Points(30) + side};
    const gdi::Point centre{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
    if (timer_ == 0) {
        dc.SelectFont(gdi::Font::FromTenthPoints(80, L"MS Shell Dlg", ui::ScreenDpiY()));
        dc.SetTextColor(gdi::Rgb(0, 0, 128));
        dc.SetBkColor(gdi::Rgb(255, 255, 255));
        dc.SetBkMode(gdi::BkMode::Opaque);
        int y = target.top;
        for (int i = 0; i < 5; ++i) {
            // The five instruction strings must have consecutive resource ids.
            const std::wstring line = ui::LoadString(IDS_ECOMPASS_INSTRUCTION1 + i);
            gdi::Rect r{target.left - Points(12), y, target.right + Points(12), y + Points(12)};
            dc.DrawText(line, r, gdi::DtCenter | gdi::DtSingleLine | gdi::DtNoClip);
            y += Points(12);
        }
    } else {
        dc.SelectFont(font_);
        const int radius = side / 2;
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, Points(1.5f), gdi::Rgb(0, 0, 128)});
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(224, 224, 224)));
        dc.Ellipse(target.left, target.top, target.right, target.bottom);
        // The letters on a square 11.25 points larger on every side.
        const int outer = radius + Points(11.25f);
        dc.SetBkColor(gdi::Rgb(255, 255, 255));
        dc.SetBkMode(gdi::BkMode::Opaque);
        struct Letter {
            const wchar_t* text;
            gdi::ColorRef colour;
            double angle;
        };
        for (const Letter& l : {Letter{L"N", gdi::Rgb(0, 0, 255), 0}, Letter{L"E", gdi::Rgb(0, 0, 0), 90},
                                Letter{L"S", gdi::Rgb(255, 0, 0), 180}, Letter{L"W", gdi::Rgb(0, 0, 0), 270}}) {
            const gdi::Point p = Polar(centre, outer, l.angle);
            const gdi::Size size = dc.GetTextExtent(l.text);
            dc.SetTextColor(l.colour);
            dc.TextOut(p.x - size.cx / 2, p.y - size.cy / 2, l.text);
        }
        for (int a = 0; a < 360; a += 30) {
            const bool major = a % 90 == 0;
            dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, Points(major ? 2.25f : 1.5f), gdi::Rgb(128, 128, 0)});
            const gdi::Point from = Polar(centre, radius - Points(1.5f), a);
            const gdi::Point to = Polar(centre, radius - Points(major ? 7.5f : 4.5f), a);
            dc.MoveTo(from.x, from.y);
            dc.LineTo(to.x, to.y);
        }
        // The covered sectors as wedges from the centre.
        SSensorCompass* compass = compass_.GetCompassChannel();
        const double half = 180.0 / sectors_;
        const int length = Points(50.25f);
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, gdi::Rgb(0, 0, 196)});
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(0, 0, 196)));
        for (int i = 0; compass != nullptr && i < compass->history.Count(); ++i) {
            if (compass->history[i].IsEmpty())
                continue;
            // Wedge 0 points straight down and each further one lies 18 degrees clockwise. The
            // arrow below has the same 180-degree start, so at tick 12 it stands at 198 degrees,
            // on the middle of wedge 1.
            const double pointing = i * 360.0 / sectors_ + 180.0;
            dc.Polygon({centre, Polar(centre, length, pointing - half), Polar(centre, length, pointing + half)});
        }
        // The pace arrow: a five-point chevron outside the rose.
        const double distance = side / 2.0 + Points(11.25f);
        // The chevron is sized from its distance to the centre: the tip lies h inside that circle,
        // the notch on it, and the wings h outside and h to either side, so the arrow points
        // inwards.
        const double h = distance / 6.0;
        const double angle = tick_ * degreesPerTick_ + 180.0;
        const gdi::Point tip = Polar(centre, distance - h, angle);
        const gdi::Point wingA = Polar(Polar(centre, distance + h, angle), h, angle + 90);
        const gdi::Point wingB = Polar(Polar(centre, distance + h, angle), h, angle - 90);
        const gdi::Point notch = Polar(centre, distance, angle);
        dc.SelectPen(gdi::Pen{gdi::PenStyle::Solid, 1, gdi::Rgb(0, 0, 0)});
        dc.SelectBrush(gdi::Brush::SolidColor(gdi::Rgb(196, 196, 0)));
        dc.Polygon({tip, wingA, notch, wingB, tip});
    }
    screen.BitBlt(0, 0, width, height, dc, 0, 0, gdi::Rop::SrcCopy);
}
