// The Calibration command: the localisation sheet fits the job system to reference points, and the
// logged points of the job's first layer are recomputed in the fitted system from the WGS 84
// position stored with each. The job's files are replaced only by a whole work job (job_replace.h).
#include "app/coordsys/calibration_sheet.h"
#include "app/frame/document_calibration.h"
#include "app/frame/job_replace.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/storage/gps_data.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/geo_pos.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wait_cursor.h"

namespace {

constexpr double kDegreesToRadians = 0.0174532925199433;
constexpr int kCannotSaveData = 580;

// The base of a fitted system of `fittedType`, the system itself when it is of `plainType`, or null.
const CS_CoordinateSystem* BaseOf(const CS_CoordinateSystem* system, int fittedType, int plainType) {
    if (system == nullptr)
        return nullptr;
    if (system->GetObjectType() == fittedType)
        return static_cast<const CS_FittedCoordinateSystem*>(system)->GetBaseCoordinateSystem();
    return system->GetObjectType() == plainType ? system : nullptr;
}

} // namespace

bool CKVBDoc::CalibrationWkts(std::wstring& current, std::wstring& base) {
    CriticalSection::Lock lock(process_.Handler().TransformationLock);
    const CS_CoordinateSystem* system = jobSystem_.SystemObject();
    if (system == nullptr || system->GetObjectType() != TULM_COMPOUND_CS)
        return false;
    current = system->GetWKT();
    const auto* compound = static_cast<const CS_CompoundCoordinateSystem*>(system);
    const CS_CoordinateSystem* head = BaseOf(compound->GetHeadCS(), TULM_FITTED_HORIZONTAL_CS, TULM_PROJECTED_CS);
    const CS_CoordinateSystem* tail = BaseOf(compound->GetTailCS(), TULM_FITTED_VERTICAL_CS, TULM_VERTICAL_CS);
    // The parts belong to the job system's factory: the base is made there too.
    CTULMCoordinateSystemFactory* factory = jobSystem_.Factory();
    const CS_CompoundCoordinateSystem* baseSystem =
        factory != nullptr ? factory->CreateCompoundCoordinateSystem(L"", head, tail) : nullptr;
    base = baseSystem != nullptr ? std::wstring(baseSystem->GetWKT()) : current;
    return true;
}

void CKVBDoc::OnCalibration() {
    // The job map goes and comes back: no logging slot may write into it meanwhile.
    if (!ConfirmStopLogging())
        return;
    std::wstring current, base;
    if (!CalibrationWkts(current, base))
        return;
    const int wasReady = ready;
    ready = 0;
    std::wstring fitted;
    {
        // The sheet writes the calibration points when it goes, before the job is rewritten.
        DocumentCalibration document(*this);
        CCalibrationSheet sheet(GetPathName(), current, base, L"Calibration");
        sheet.pointsPage.document = &document;
        sheet.DoModal();
        fitted = sheet.resultWkt;
    }
    if (!fitted.empty())
        ApplyCalibration(current, fitted);
    ready = wasReady;
}

bool CKVBDoc::ApplyCalibration(const std::wstring& current, const std::wstring& fitted) {
    // The recomputation copies points only: a line or area shapefile job would lose its features.
    if (jobKind_ == kSurveyShapeJob && jobMap_->GetVectorLayerCount() > 0 &&
        static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))->GetStorage()->GetGeometryType() != kGeometryPoint)
        return false;
    if (!SetJobSystem(fitted, false)) {
        SetJobSystem(current, false);
        RefreshJobGlobals();
        return false;
    }
    RefreshJobGlobals();
    const bool survey = jobKind_ == kSurveyJob || jobKind_ == kSurveyShapeJob;
    if (!survey || jobMap_->GetVectorLayerCount() == 0) {
        // Only survey storages keep GPS data: elsewhere every point would be copied unchanged.
        ApplyJobCoordinateSystem();
        jobMap_->Save(GetPathName());
        return true;
    }
    if (RecomputeJobPoints())
        return true;
    SetJobSystem(current, false);
    RefreshJobGlobals();
    ui::MessageBoxById(kCannotSaveData);
    return false;
}

bool CKVBDoc::WriteWorkJob(const std::wstring& jobFile, const std::wstring& workFile) {
    job_replace::DeleteWorkFiles(jobFile);
    std::unique_ptr<Map> work = CreateJobMap(workFile, 1);
    if (!work)
        return false;
    work->SetCoordinateSystem(jobSystem_.GetWkt());
    if (work->Save(workFile) != 1 || work->GetVectorLayerCount() == 0)
        return false;
    VectorStorage* source = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))->GetStorage();
    VectorStorage* target = static_cast<VectorLayer*>(work->GetVectorLayer(0))->GetStorage();
    const int count = source->GetFeatureCount();
    for (int i = 0; i < count; ++i) {
        AttributeValues values{};
        GpsData gps;
        MapPoint point{};
        source->ReadAttributes(i, values, &gps);
        source->GetPoint(i, point);
        if (gps.status > 0) {
            CKRAVGeoPos wgs(gps.latitude * kDegreesToRadians, gps.longitude * kDegreesToRadians, gps.altitude);
            CKRAVGeoPosTrans result;
            CriticalSection::Lock lock(process_.Handler().TransformationLock);
            // A point that does not convert keeps its grid coordinates.
            if (jobSystem_.Transformation() != nullptr &&
                jobSystem_.Transformation()->TransFromLGWGS84(wgs, result) != 0)
                point = {result.x, result.y, result.z};
        }
        if (target->AddPoint(point, values, &gps) != 1)
            return false;
    }
    return true; // the work map's files are closed as it goes
}

bool CKVBDoc::RecomputeJobPoints() {
    ui::WaitCursor wait;
    VectorStorage* storage = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))->GetStorage();
    const std::wstring jobFile = storage->GetFileName();
    const std::wstring workFile = job_replace::WorkName(jobFile);
    if (workFile == jobFile || !WriteWorkJob(jobFile, workFile)) {
        job_replace::DeleteWorkFiles(jobFile);
        return false;
    }
    // The job map holds the files open: it goes before they are replaced and comes back after.
    ReplaceJobMap(nullptr);
    ClearSelection();
    const bool replaced = job_replace::Replace(jobFile);
    std::unique_ptr<Map> map = CreateJobMap(jobFile, 1);
    if (map && map->Open(jobFile) == 1)
        ReplaceJobMap(std::move(map));
    RefreshJobGlobals();
    return replaced;
}
