/*
 * Keeps the open job, the background map, the job coordinate system and the receiver driver
 * together, and feeds them to a position thread that runs beside the user interface. New and Open
 * follow one path: leave the old job, swap in the new map, settle its coordinate system, then set
 * jobReady. The ready flag is 0 while such a change is under way and is raised again on the way
 * out. The thread shares the map, the system and the driver, so map and system change under
 * TransformationLock, and the driver changes only while the thread is stopped. After a change of
 * system the job globals must be refreshed.
 */
#include "app/frame/kvb_doc.h"
#include "app/forms/feature_property_dlg.h"

#include "app/config/survey_layer_property_sheet.h"
#include "app/coordsys/coordinate_system_dlg.h"
#include "app/forms/receiver_exchange.h"
#include "app/forms/save_job_dialog.h"
#include "app/forms/search_result.h"
#include "app/frame/display_units.h"
#include "app/frame/job_replace.h"
#include "app/frame/kvb_app.h"
#include "app/frame/resource_ids.h"
#include "app/frame/ui_utils.h"
#include "app/map/recovery_values.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/shape/survey_shape_file.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/ui/command.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/wait_form.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

// Lets the first OnNewDocument pass without asking for a job. An Open clears it as well, so a
// later New shows its dialog.
int FirstNewDocument = 1;
const wchar_t* const BackgroundMapPath = L"\\My Documents\\Map.bkg";

namespace {

// The lower-cased text after the last "."; empty when there is none or it is the first character.
std::wstring LowerExtension(const std::wstring& path) {
    // Only the last dot counts and case is dropped: "\\Jobs\\Plan.v2.DXF" gives "dxf".
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return {};
    std::wstring extension = path.substr(dot + 1);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return extension;
}

// Every member of every slot: a number, a date or a flag reads 0, not the bytes of an old text.
void ClearValues(AttributeValue* values) {
    // The pointer carries no length, so the caller must pass a full array of kAttributeSlots
    // values.
    std::memset(static_cast<void*>(values), 0, sizeof(AttributeValue) * kAttributeSlots);
}

} // namespace

// The processor starts with no receiver and is handed the addresses of this document's own
// members; the driver comes later through SetReceiver or ReplaceReceiver.
CKVBDoc::CKVBDoc()
    : jobMap_(std::make_unique<MapFile>()),
      process_(nullptr, &jobSystem_, logStates_, &distanceAzimuth_, areas_, &compass_, &magnetic_) {
    // The coordinate-system forms change the job system under the lock the position thread converts with.
    jobSystem_.SetTransformationLock(&process_.Handler().TransformationLock);
    ClearValues(currentValues_);
    SetAttributeText(currentValues_[0], L"0001");
    // The slot number is captured by value, as each closure outlives the loop. Without receiver
    // data the filler leaves the values untouched.
    for (int slot = 0; slot < GPSProcess::kLoggingSlots; ++slot)
        logStates_[slot].SetPointFiller([this, slot](VectorLayer& layer, AttributeValue* values, const GpsData* data) {
            if (data != nullptr)
                FillAutoAttributes(&layer, kGeometryPoint, values, *data, slot);
        });
    // The column tokens convert and choose their decimals in the job system of the document the
    // main window shows.
    CsvToken::SetJobSystemSource([]() -> JobCoordSystem* {
        // Looked up at each call instead of capturing this, so the source follows the document
        // shown and gives null when there is none.
        CKVBDoc* doc = GetMainDocument();
        return doc != nullptr ? &doc->CoordSystem() : nullptr;
    });
    featureCodes_.Load();
    backgroundMap_.Open(BackgroundMapPath);
    if (backgroundMap_.GetLayerCount() > 0) {
        // Until a job is opened, the first background layer decides the job system. A layer
        // without a system, or one that is refused, leaves the system as it was.
        const std::wstring wkt = backgroundMap_.GetLayer(0)->GetCoordinateSystem();
        if (!wkt.empty() && SetJobSystem(wkt, true))
            RefreshJobGlobals();
        if (CKVBApp* app = GetKVBApp())
            app->MapOrientation = 0;
    }
    // Needed on every path: without a background map the globals must still match the initial
    // system.
    RefreshJobGlobals();
    RegisterLoggingCommands();
    RegisterInitialisationCommands();
    RegisterNavigationCommands();
    RegisterStatusCommands();
    RegisterJobCommands();
    RegisterExchangeCommands();
}

CKVBDoc::~CKVBDoc() {
    // The position thread appends to the slots' lines and the job's storages: it stops first.
    process_.Stop();
    // The lines go before the map, and the driver goes last of the three, when the stopped thread
    // can no longer read it through the handler.
    for (LoggingSlot& slot : slots)
        slot.line.reset();
    jobMap_.reset();
    receiver_.reset();
    truPulse_.Close();
    markerLocator_.Close();
    rd8000_.Close();
    vlocPro_.Close();
}

// Leaves the thread stopped, so the caller has to start it; ReplaceReceiver restarts it itself.
// Between the next two assignments the handler still points at the destroyed old driver, which
// does no harm only because the thread is not running.
void CKVBDoc::SetReceiver(std::unique_ptr<GpsCom> driver) {
    process_.Stop();
    receiver_ = std::move(driver);
    process_.Handler().SetReceiver(receiver_.get());
}

// Returns false for a null driver, an empty port or a failed open. In these cases the new driver
// stays installed, the old one is gone and the thread runs again, so the caller only has to tell
// the user.
bool CKVBDoc::ReplaceReceiver(std::unique_ptr<GpsCom> driver, const std::wstring& port) {
    // The old value is put back at the end, not a plain 1: the Configuration command calls this
    // with ready already 0 and must stay in that state until it is done.
    const int wasReady = ready;
    ready = 0;
    // The thread reads the driver without a lock: it is off it before the driver goes.
    process_.Stop();
    std::unique_ptr<GpsCom> old = std::move(receiver_);
    receiver_ = std::move(driver);
    process_.Handler().SetReceiver(receiver_.get());
    // The old driver is closed before the new one opens, since both may use the same port.
    if (old) {
        old->Close();
        old.reset();
    }
    bool opened = false;
    if (GpsCom* receiver = receiver_.get(); receiver != nullptr && !port.empty())
        opened = OpenReceiver(IDS_WAIT_CONNECT, *receiver, port) == ReceiverOpenResult::Opened;
    // A new receiver has had no lock yet: as at start-up, a loss of lock is told only after one.
    lossOfLockShown_ = true;
    process_.Start();
    ready = wasReady;
    return opened;
}

// Makes the map object without opening it; typeIndex matters for shapefiles only. An unknown
// extension gives null, which callers must test.
std::unique_ptr<Map> CKVBDoc::CreateJobMap(const std::wstring& path, int typeIndex) {
    const std::wstring extension = LowerExtension(path);
    if (extension == L"csv")
        return std::make_unique<SurveyJob>();
    if (extension == L"shp")
        return std::make_unique<SurveyShapeFile>(typeIndex);
    if (extension == L"map")
        return std::make_unique<MapFile>();
    if (extension == L"dxf")
        return std::make_unique<DxfMap>(path);
    if (extension == L"axf")
        return std::make_unique<SqlCompact::Map>(path);
    return nullptr;
}

// Unlike CreateJobMap, this has no failure value: an unknown or absent extension also counts as a
// map job.
int CKVBDoc::JobKindFromPath(const std::wstring& path) {
    const std::wstring extension = LowerExtension(path);
    if (extension == L"csv")
        return kSurveyJob;
    if (extension == L"shp")
        return kSurveyShapeJob;
    if (extension == L"dxf")
        return kDxfJob;
    if (extension == L"axf")
        return kAxfJob;
    return kMapJob;
}

// Ends logging and drops the pointers into the old map before that map is destroyed. Null installs
// an empty MapFile, so the other methods can use jobMap_ without a null test.
void CKVBDoc::ReplaceJobMap(std::unique_ptr<Map> map) {
    for (int slot = 0; slot < GPSProcess::kLoggingSlots; ++slot) {
        logStates_[slot].Stop(false);
        slots[slot].layer = nullptr;
        slots[slot].line.reset();
    }
    selectedLayer = nullptr;
    CriticalSection::Lock lock(process_.Handler().TransformationLock);
    // The old map is destroyed within this assignment, still under the lock.
    jobMap_ = map ? std::move(map) : std::make_unique<MapFile>();
}

// JobIsGeographic and JobUnitMetres are not updated here; the caller follows with
// RefreshJobGlobals.
bool CKVBDoc::SetJobSystem(const std::wstring& wkt, bool prjLoading) {
    CriticalSection::Lock lock(process_.Handler().TransformationLock);
    return jobSystem_.SetWkt(wkt, prjLoading);
}

// A cancelled dialog returns true and keeps the current job, as nothing is given up before
// LeaveJob. From there on a failure leaves no job open, not the previous one.
bool CKVBDoc::OnNewDocument() {
    if (FirstNewDocument) {
        FirstNewDocument = 0;
        return true;
    }
    ready = 0;
    CSaveJobDialog dialog(ui::LoadString(IDS_NEW), ui::LoadString(IDS_NEW_JOB_FILTER));
    if (dialog.DoModal() != ui::IdOk) {
        ready = 1;
        return true;
    }
    if (!ui::Document::OnNewDocument()) {
        ready = 1;
        return false;
    }
    LeaveJob();
    const std::wstring path = dialog.GetPathName();
    const int typeIndex = dialog.GetTypeIndex();
    if (!CreateJob(path, typeIndex)) {
        ready = 1;
        return false;
    }
    // A job whose file cannot be written is no job: nothing would keep what is logged into it.
    if (jobMap_->Save(path) != 1) {
        ReplaceJobMap(nullptr);
        ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_CANNOT_OPEN_FILE), {path}));
        ready = 1;
        return false;
    }
    SetPathName(path);
    if (typeIndex > 0 && jobMap_->GetVectorLayerCount() > 0) {
        CSurveyLayerPropertySheet sheet(ui::LoadString(IDS_NEW));
        sheet.SetLayer(static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0)), jobMap_.get());
        sheet.DoModal();
        // Takes away the "0001" that LeaveJob put into slot 0, which now belongs to whatever field
        // the layer sheet defined.
        ClearValues(currentValues_);
    }
    if (CKVBApp* app = GetKVBApp())
        app->SetRecentJob(path);
    AdjustSettingsForJob();
    jobReady = 1;
    ready = 1;
    return true;
}

// Resets the state tied to the job but leaves the map alone; the caller replaces that next. The
// selection is dropped here because it points into the old map.
void CKVBDoc::LeaveJob() {
    jobReady = 0;
    navigating = 0;
    // A target belongs to the job it was chosen in, read in that job's system.
    stakeoutActive = 0;
    targetName.clear();
    ClearSelection();
    selectedLayerIndex = 0;
    // The next job starts from its own values, never from the last job's fields.
    ClearValues(currentValues_);
    SetAttributeText(currentValues_[0], L"0001");
}

// Returns 1 when the job map is in place and 0 when the type cannot be created. It writes no job
// file: OnNewDocument saves the map afterwards.
int CKVBDoc::CreateJob(const std::wstring& path, int typeIndex) {
    // The old map is released before the new one is made, as the path chosen may be that of the
    // job just left.
    ReplaceJobMap(nullptr);
    jobKind_ = kNoJob;
    const std::wstring extension = LowerExtension(path);
    // New AXF jobs are not made here: refused before any file is touched.
    std::unique_ptr<Map> map = extension == L"axf" ? nullptr : CreateJobMap(path, typeIndex);
    jobKind_ = extension == L"axf" ? kNoJob : JobKindFromPath(path);
    if (extension.empty() || !map) {
        ready = 1;
        return 0;
    }
    ReplaceJobMap(std::move(map));
    if (extension == L"csv" || extension == L"shp") {
        const CKVBApp* app = GetKVBApp();
        // The dialog takes the transformation lock itself for each change of the job system.
        CCoordinateSystemDlg dialog(jobSystem_, app != nullptr ? app->DistUnits : 0);
        dialog.DoModal();
        // The dialog's result is not looked at: after a cancel the job takes the system jobSystem_
        // already holds. OnOpenDocument differs, where a cancel means the job is not opened.
        ApplyJobCoordinateSystem();
    }
    // The loop adds a layer before it asks for another, and ends when no layer comes back or the
    // answer is not Yes.
    if (extension == L"dxf" || extension == L"map") {
        // Layers until the user stops: a DXF job's defined in the layer sheet, a map job's from files.
        while ((jobKind_ == kDxfJob ? static_cast<MapLayer*>(AddNewJobLayer()) : AddLayerFromFile(false, path)) !=
                   nullptr &&
               ui::MessageBoxById(IDS_ADD_ANOTHER_LAYER, ui::MbYesNo | ui::MbIconQuestion) == ui::IdYes) {
        }
    }
    // "\\Jobs\\Site.csv" gives "\\Jobs\\Site.cpl". A file of that name was left by an earlier job
    // and must not be taken for the new one's. The dot exists, because an empty extension returned
    // above.
    const std::wstring localisation = path.substr(0, path.rfind(L'.')) + L".cpl";
    if (files::FileExists(localisation))
        files::DeleteFile(localisation);
    return 1;
}

// Tells the user itself when the path cannot be mapped, does not exist or is no regular file, a
// folder for instance. The contents are not looked at, so the open that follows can still fail.
bool CKVBDoc::CanReadFile(const std::wstring& path) {
    std::string host;
    struct stat st {};
    if (files::ToHostPath(path, host) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return true;
    ui::MessageBox(ui::FormatMessageText(ui::LoadString(ui::IdsFileOpenFailed), {path}));
    return false;
}

namespace {

// A drawing is read whole at open, which takes seconds for a large one: it is read behind the wait
// form, off the UI thread, so the window keeps answering. The map is no one else's yet.
bool OpenJobMap(Map& map, const std::wstring& path) {
    if (dynamic_cast<DxfMap*>(&map) == nullptr)
        return map.Open(path) == 1;
    int opened = 0;
    ui::RunWithWaitForm(ui::LoadString(IDS_WAIT_OPEN_JOB), L"", [&](ui::WaitProgress&) { opened = map.Open(path); });
    return opened == 1;
}

} // namespace

// An empty path asks for a file, and only a cancel there returns false. A failed open returns true
// as well, so success is to be read from jobReady. A file that fails CanReadFile leaves the
// current job open.
bool CKVBDoc::OnOpenDocument(const std::wstring& path) {
    FirstNewDocument = 0;
    ready = 0;
    std::wstring chosen = path;
    if (chosen.empty() && !ui::ChooseFile(false, L"", ui::LoadString(IDS_OPEN_FILTER), L"csv", L"", chosen)) {
        ready = 1;
        return false;
    }
    // A calibration that a stop interrupted is finished, or undone, before the job is read.
    job_replace::Recover(chosen);
    if (CanReadFile(chosen)) {
        LeaveJob();
        ReplaceJobMap(nullptr);
        jobKind_ = kNoJob;
        std::unique_ptr<Map> map = CreateJobMap(chosen, 0);
        // The map is read completely before ReplaceJobMap installs it, so the position thread
        // cannot meet a half-read job.
        if (map && OpenJobMap(*map, chosen)) {
            ReplaceJobMap(std::move(map));
            const std::wstring wkt = jobMap_->GetCoordinateSystem();
            if (wkt.empty()) {
                const CKVBApp* app = GetKVBApp();
                CCoordinateSystemDlg dialog(jobSystem_, app != nullptr ? app->DistUnits : 0);
                if (dialog.DoModal() == ui::IdOk) {
                    jobMap_->SetCoordinateSystem(jobSystem_.GetWkt());
                    jobReady = 1;
                }
            } else if (SetJobSystem(wkt, false)) {
                jobReady = 1;
            }
            // LeaveJob set the flag to 0, so it is 1 here only if the user confirmed a system or
            // the file's own was accepted.
            if (jobReady) {
                // Comes before TakeNextPointName, so that a recovered feature already counts when
                // the last record is read.
                RecoverLoggedFeatures();
                if (CKVBApp* app = GetKVBApp())
                    app->SetRecentJob(chosen);
                SetPathName(chosen);
                jobKind_ = JobKindFromPath(chosen);
                AdjustSettingsForJob();
            } else {
                // An empty map file, not a job without its system: nothing can log into it.
                ReplaceJobMap(nullptr);
                // The dialog or the refused text may have touched the job system, so it goes back
                // to a known one.
                SetJobSystem(GetWgs84Wkt(), false);
            }
            CheckBackgroundCoordinateSystems();
        }
        // Placed after both outcomes, since the system may have changed in either.
        RefreshJobGlobals();
        if (!jobReady)
            ui::MessageBox(ui::FormatMessageText(ui::LoadString(IDS_CANNOT_OPEN_FILE), {chosen}));
        if (jobMap_->GetRasterLayerCount() > 0)
            if (CKVBApp* app = GetKVBApp())
                app->MapOrientation = 0;
        TakeNextPointName();
    }
    ready = 1;
    RefreshLayerSymbols();
    return true;
}

// Prepares the values for the next point from the last record of the first vector layer, so its
// other fields carry over. An empty shapefile job starts with cleared values; any other empty job
// keeps the "0001" from LeaveJob.
void CKVBDoc::TakeNextPointName() {
    if (jobMap_->GetVectorLayerCount() == 0)
        return;
    VectorStorage* storage = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))->GetStorage();
    const int count = storage->GetFeatureCount();
    if (count > 0) {
        storage->ReadAttributes(count - 1, currentValues_, nullptr);
        std::wstring name = currentValues_[0].text;
        IncrementPointName(name);
        SetAttributeText(currentValues_[0], name);
        // Outside shapefile jobs, the second field is not carried over to the next point.
        if (jobKind_ != kSurveyShapeJob)
            SetAttributeText(currentValues_[1], L"");
    } else if (jobKind_ == kSurveyShapeJob) {
        ClearValues(currentValues_);
    }
}

// Tries every slot with every layer, as the log's name is the only record of which slot wrote it.
// Each pair gets a fresh line, because loading fills it.
void CKVBDoc::RecoverLoggedFeatures(Map& map) {
    for (int slot = 0; slot < GPSProcess::kLoggingSlots; ++slot) {
        for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
            auto* layer = static_cast<VectorLayer*>(map.GetVectorLayer(i));
            std::unique_ptr<Line> line = layer->NewLine();
            if (!line)
                continue;
            // The slot number is added from slot 1 on: for a layer file named Roads, slot 0 reads
            // Roads and slot 1 reads Roads.1, whose log is Roads.1.log.
            std::wstring name = layer->GetFileName();
            if (slot > 0)
                name += L"." + std::to_wstring(slot);
            if (line->LoadRecoveryLog(name) != 1)
                continue;
            VectorStorage* storage = layer->GetStorage();
            // An area needs a closed ring, so corners A, B, C are stored as A, B, C, A. The count
            // is tested because an empty log has no first point.
            if (storage->GetGeometryType() == kGeometryArea && line->GetPointCount() > 0) {
                MapPoint first;
                line->GetPoint(0, first);
                line->AddPoint(first);
            }
            AttributeValues values{};
            // Whatever the recovery file does not fill stays zero, and the line is stored even
            // when no values were found.
            ClearValues(values);
            const std::vector<int> types = FieldTypes(*storage);
            LoadRecoveryValues(name, types.data(), static_cast<int>(types.size()), values);
            // The files go only once the line is stored: a failed store keeps them for the next open.
            if (storage->AddLine(*line, values) == 1) {
                files::DeleteFile(name + L".log");
                DeleteRecoveryValues(name);
            }
        }
    }
}

std::vector<int> CKVBDoc::FieldTypes(VectorStorage& storage) {
    // Clamped so that the types never outnumber the value slots they are paired with; a negative
    // count gives an empty list.
    std::vector<int> types(static_cast<size_t>(std::clamp(storage.GetFieldCount(), 0, kAttributeSlots)));
    for (size_t k = 0; k < types.size(); ++k)
        types[k] = storage.GetFieldType(static_cast<int>(k));
    return types;
}

// Writes the values beside the slot's recovery log, under the name RecoverLoggedFeatures must find
// again. A slot without a layer, line or storage has nothing to recover and is passed over.
void CKVBDoc::SaveSlotValues(int slotIndex) {
    LoggingSlot& slot = slots[slotIndex];
    if (slot.layer == nullptr || !slot.line || slot.layer->GetStorage() == nullptr)
        return;
    const std::vector<int> types = FieldTypes(*slot.layer->GetStorage());
    SaveRecoveryValues(RecoveryName(*slot.layer, slotIndex), types.data(), static_cast<int>(types.size()),
                       currentValues_);
}

// The first pass only compares and stops at the first mismatch, so the user is told once. It must
// run before the second pass, which gives each background layer the job's system and so wipes out
// the difference.
void CKVBDoc::CheckBackgroundCoordinateSystems() {
    if (backgroundMap_.GetLayerCount() == 0)
        return;
    for (int i = 0; i < backgroundMap_.GetLayerCount(); ++i) {
        const std::wstring wkt = backgroundMap_.GetLayer(i)->GetCoordinateSystem();
        if (!wkt.empty() && !jobSystem_.IsSameSystem(wkt)) {
            CKVBApp* app = GetKVBApp();
            // Posted, not called directly, so the message waits until the open in progress has
            // returned to the message loop.
            if (app != nullptr && app->GetMainWindow() != nullptr)
                ui::PostCommand(*app->GetMainWindow(), kBackgroundMismatchCommand);
            break;
        }
    }
    ui::WaitCursor wait;
    const std::wstring jobWkt = jobSystem_.GetWkt();
    for (int i = 0; i < backgroundMap_.GetLayerCount(); ++i)
        backgroundMap_.GetLayer(i)->SetCoordinateSystem(jobWkt);
}

void CKVBDoc::RefreshLayerSymbols() {
    for (Map* map : {jobMap_.get(), static_cast<Map*>(&backgroundMap_)})
        for (int i = 0; i < map->GetVectorLayerCount(); ++i)
            static_cast<VectorLayer*>(map->GetVectorLayer(i))->ResolveSymbol();
}

// Brings the settings within what a shapefile job can do, matching the choices the options sheet
// withholds. Only the members change here; nothing is saved.
void CKVBDoc::AdjustSettingsForJob() {
    CKVBApp* app = GetKVBApp();
    if (jobKind_ != kSurveyShapeJob || app == nullptr)
        return;
    app->SurveyMode = 0;
    if (app->SurveyType == 0)
        app->SurveyType = 1;
    // Type 2 is refused only when the first layer holds points; with lines or areas it stays.
    if (app->SurveyType == 2 && jobMap_->GetVectorLayerCount() > 0 &&
        static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))->GetStorage()->GetGeometryType() == kGeometryPoint)
        app->SurveyType = 1;
    if (app->RecRawData) {
        app->RecRawData = false;
        if (receiver_)
            receiver_->SetRecording(false);
    }
}

// True means the caller may go on, either because neither slot was logging or because the user
// agreed and both were stopped.
bool CKVBDoc::ConfirmStopLogging() {
    if (slots[0].layer == nullptr && slots[1].layer == nullptr)
        return true;
    if (ui::MessageBoxById(IDS_STOP_LOGGING, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
        return false;
    // A line its storage refuses keeps its recovery file, which the next Open of the job stores.
    StopLogging(1);
    StopLogging(0);
    return true;
}

void CKVBDoc::ApplyJobCoordinateSystem() {
    jobMap_->SetCoordinateSystem(jobSystem_.GetWkt());
    RefreshJobGlobals();
}

// Must follow each change of the job system. A system with 3.28084 units to the metre gives
// JobUnitMetres 1 / 3.28084, about 0.3048; a factor of 0 falls back to 1.
void CKVBDoc::RefreshJobGlobals() {
    JobIsGeographic = jobSystem_.IsGeographic() ? 1 : 0;
    const double units = jobSystem_.MetresToLinearUnit(1.0);
    JobUnitMetres = units != 0 ? 1.0 / units : 1.0;
}

bool CKVBDoc::GetCurrentPositionXY(double& x, double& y) {
    return process_.Handler().GetLocalXY(x, y);
}

bool CKVBDoc::GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) {
    return process_.Handler().GetPosition(x, y, z, record);
}

bool CKVBDoc::GetCurrentPosition(double& x, double& y, double& z) {
    GpsPositionRecord record;
    return GetCurrentFix(x, y, z, record);
}

bool CKVBDoc::IsPositionValid() const {
    // The cast is needed only because Handler() is not const; the call merely loads an atomic
    // flag.
    return const_cast<GPSProcess&>(process_).Handler().positionValid.load();
}

bool CKVBDoc::GetPositionFilterFlag() const {
    return const_cast<GPSProcess&>(process_).Handler().pdopWithinMask.load();
}

void CKVBDoc::ClearSelection() {
    selectedLayer = nullptr;
    selectedFeature = -1;
}

namespace {
// Read from the application at each call, so a change of unit takes effect at once. Without an
// application object, setting 0 is used.
int DistUnitsSetting() {
    const CKVBApp* app = GetKVBApp();
    return units::DistanceIndex(app != nullptr ? app->DistUnits : 0);
}
} // namespace

double CKVBDoc::DistUnitsToMetres(double value) const {
    // For a unit of 0.3048 metres, 10 becomes 3.048.
    return value * units::kUnitToMetres[DistUnitsSetting()];
}

double CKVBDoc::MetresToDistUnits(double metres) const {
    return metres * units::kMetresToUnit[DistUnitsSetting()];
}

double CKVBDoc::LongDistUnitsToMetres(double value) const {
    // The long unit is derived from the chosen short one and has no setting of its own.
    return value * units::kUnitToMetres[units::LongDistanceUnit(DistUnitsSetting())];
}

double CKVBDoc::MetresToLongDistUnits(double metres) const {
    return metres * units::kMetresToUnit[units::LongDistanceUnit(DistUnitsSetting())];
}

double CKVBDoc::MetresToAreaUnits(double squareMetres) const {
    const CKVBApp* app = GetKVBApp();
    // Areas follow their own setting, AreaUnits, so changing the distance unit does not affect
    // them.
    return squareMetres * units::kSquareMetresToAreaUnit[units::AreaIndex(app != nullptr ? app->AreaUnits : 0)];
}
