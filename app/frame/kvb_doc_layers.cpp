// Adding layers: a new layer defined in the layer property sheet (DXF jobs), a new or existing
// layer file added to the job (map-file jobs), and a map or image file added to the background map.
// A job without a layer takes its coordinate system here; a layer in another system is questioned.
#include "app/coordsys/calibrate_dlg.h"
#include "app/coordsys/coordinate_system_dlg.h"
#include "app/forms/add_layer_dlg.h"
#include "app/forms/points_dlg.h"
#include "app/forms/layer_property_sheet.h"
#include "app/forms/save_dialog.h"
#include "app/frame/document_calibration.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/map/raster_layer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace {

// The geometry kind and heights flag of a new layer's type (the filter entry counted from 1);
// false for a type that names none.
bool NewLayerKind(int type, int& geometryKind, int& hasZ) {
    struct Row {
        int type, geometryKind, hasZ;
    };
    static const Row rows[] = {{1, kGeometryPoint, 0}, {2, kGeometryLine, 0}, {3, kGeometryArea, 0},
                               {4, kGeometryPoint, 1}, {5, kGeometryLine, 1}, {6, kGeometryArea, 1},
                               {7, 0, 0},              {8, kGeometryPoint, 0}};
    for (const Row& row : rows)
        if (row.type == type) {
            geometryKind = row.geometryKind;
            hasZ = row.hasZ;
            return true;
        }
    return false;
}

} // namespace

MapLayer* CKVBDoc::AddLayer(bool background, const std::wstring& mapPath) {
    if (background)
        return AddLayerFromFile(true, L"");
    if (jobKind_ == kMapJob)
        return AddLayerFromFile(false, mapPath);
    if (jobKind_ == kDxfJob)
        return AddNewJobLayer();
    return nullptr;
}

bool CKVBDoc::AskJobCoordinateSystem(int distUnits) {
    CCoordinateSystemDlg dialog(jobSystem_, distUnits);
    if (dialog.DoModal() != ui::IdOk)
        return false;
    ApplyJobCoordinateSystem();
    return true;
}

VectorLayer* CKVBDoc::AddNewJobLayer() {
    if (jobMap_->GetLayerCount() == 0 && !AskJobCoordinateSystem(Settings().DistUnits))
        return nullptr;
    const int before = jobMap_->GetVectorLayerCount();
    CLayerPropertySheet sheet(jobMap_.get(), nullptr, L"");
    sheet.onSymbolsChanged = [this] { RefreshLayerSymbols(); };
    // A sheet that added nothing gives no layer: the last one is not the new one then.
    if (sheet.DoModal() != ui::IdOk || jobMap_->GetVectorLayerCount() <= before)
        return nullptr;
    auto* layer = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(jobMap_->GetVectorLayerCount() - 1));
    layer->SaveDisplaySettings();
    return layer;
}

void CKVBDoc::DropAddedLayer(Map& map, MapLayer* layer) {
    CriticalSection::Lock lock(process_.Handler().TransformationLock);
    if (map.RemoveLayer(map.IndexOfLayer(layer)) == 1)
        delete layer;
}

MapLayer* CKVBDoc::AddLayerFromFile(bool background, const std::wstring& mapPath) {
    bool create = false;
    std::wstring filter;
    if (background) {
        filter = ui::LoadString(IDS_BACKGROUND_LAYER_FILTER);
    } else {
        CAddLayerDlg question;
        if (question.DoModal() != ui::IdOk)
            return nullptr;
        create = question.createNew != 0;
        filter = ui::LoadString(create ? IDS_NEW_LAYER_FILTER : IDS_EXISTING_LAYER_FILTER);
    }

    std::wstring path;
    int geometryKind = 0, hasZ = 0;
    if (create) {
        const std::wstring start = jobMap_->GetFileName().empty() ? mapPath : jobMap_->GetFileName();
        CSaveDialog dialog(ui::LoadString(IDS_NEW), filter, start);
        if (dialog.DoModal() != ui::IdOk)
            return nullptr;
        if (!NewLayerKind(dialog.GetTypeIndex() + 1, geometryKind, hasZ))
            return nullptr;
        path = dialog.GetPathName();
        if (jobMap_->GetLayerCount() == 0) {
            if (!AskJobCoordinateSystem(Settings().DistUnits))
                return nullptr;
            CheckBackgroundCoordinateSystems();
        }
    } else if (!ui::ChooseFile(false, L"", filter, L"", L"", path)) {
        return nullptr;
    }

    Map& target = background ? static_cast<Map&>(backgroundMap_) : *jobMap_;
    MapLayer* layer = nullptr;
    {
        CriticalSection::Lock lock(process_.Handler().TransformationLock);
        layer = target.OpenLayer(path, create, geometryKind, hasZ, true);
    }
    if (layer == nullptr) {
        ui::MessageBox(ui::FormatMessageText(ui::LoadString(create ? IDS_CANNOT_CREATE_FILE : IDS_CANNOT_OPEN_FILE),
                                             {path}),
                       ui::MbOk | ui::MbIconError);
        return nullptr;
    }

    if (!create) {
        const std::wstring wkt = layer->GetCoordinateSystem();
        if (target.GetLayerCount() == 1 && !(background && jobMap_->GetLayerCount() > 0)) {
            const std::wstring previous = jobSystem_.GetWkt();
            int distUnits = Settings().DistUnits;
            // A ".prj" the job system accepts becomes the job system; its unit is left alone.
            if (!wkt.empty() && SetJobSystem(wkt, true))
                distUnits = -1;
            if (!AskJobCoordinateSystem(distUnits)) {
                // The job does not keep the system of a layer it does not keep.
                if (distUnits == -1)
                    SetJobSystem(previous.empty() ? GetWgs84Wkt() : previous, false);
                RefreshJobGlobals();
                DropAddedLayer(target, layer);
                return nullptr;
            }
        }
        bool sameSystem = true;
        if (!wkt.empty()) {
            CriticalSection::Lock lock(process_.Handler().TransformationLock);
            sameSystem = jobSystem_.IsSameSystem(wkt);
        }
        if (!sameSystem) {
            if (background) {
                ui::MessageBoxById(IDS_BACKGROUND_MISMATCH);
            } else if (ui::MessageBox(ui::LoadString(IDS_LAYER_SYSTEM_MISMATCH) + L"\n" +
                                          ui::LoadString(IDS_ADD_LAYER_ANYWAY),
                                      ui::MbYesNo | ui::MbIconWarning | ui::MbDefButton2) != ui::IdYes) {
                DropAddedLayer(target, layer);
                return nullptr;
            }
        }
    }

    if (layer->GetKind() == MapLayer::kVector) {
        auto* vector = static_cast<VectorLayer*>(layer);
        if (!background) {
            CLayerPropertySheet sheet(jobMap_.get(), vector, vector->GetName());
            sheet.onSymbolsChanged = [this] { RefreshLayerSymbols(); };
            if (sheet.DoModal() == ui::IdOk)
                vector->SaveDisplaySettings();
        }
        vector->ResolveSymbol();
    } else if (layer->GetKind() == MapLayer::kRaster) {
        // A raster map cannot be turned.
        Settings().MapOrientation = 0;
        auto* raster = static_cast<RasterLayer*>(layer);
        if (!raster->IsGeoreferenced())
            CalibrateImage(raster);
    }
    return layer;
}

void CKVBDoc::CalibrateImage(RasterLayer* layer) {
    DocumentCalibration document(*this);
    CCalibrateDlg calibration(layer, jobSystem_.GetWkt());
    calibration.document = &document;
    calibration.DoModal();
}
