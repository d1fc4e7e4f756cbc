// Import and Export of the job: points to and from delimited text through the survey exchange
// dialog, and the whole job copied into a DXF file.
#include "app/forms/map_exporter.h"
#include "app/forms/save_job_dialog.h"
#include "app/forms/survey_exchange_dlg.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/storage/dxf/dxf_map.h"
#include "platform/files/file_ops.h"
#include "platform/text/format.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_form.h"

const wchar_t* const ExchangeFolder = L"\\My Documents\\Brenlow";
const wchar_t* const ImportSettingsPath = L"\\My Documents\\Brenlow\\import.xch";
const wchar_t* const ExportSettingsPath = L"\\My Documents\\Brenlow\\export.xch";

std::function<std::unique_ptr<Map>(const std::wstring& path)> CKVBDoc::MakeDxfExportMap =
    [](const std::wstring& path) -> std::unique_ptr<Map> { return std::make_unique<DxfMap>(path); };
std::function<bool(Map& source, Map& target)> CKVBDoc::CopyJobFeatures = [](Map& source, Map& target) {
    MapExporter exporter(source, target);
    exporter.Run();
    return exporter.Succeeded();
};

namespace {

// A drawing's side files share its base name; a failed export of another map kind takes them with it.
void DeleteExportFiles(const std::wstring& path) {
    files::DeleteFile(path);
    const std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.rfind(L'\\');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return;
    for (const wchar_t* extension : {L".tmp", L".prj", L".dfs", L".dft"})
        if (files::FileExists(path.substr(0, dot) + extension))
            files::DeleteFile(path.substr(0, dot) + extension);
}

// The exchange dialog's settings for the other direction start as a copy of this one's.
void ShareExchangeSettings(const wchar_t* from, const wchar_t* to) {
    if (!files::FileExists(to) && files::FileExists(from))
        files::CopyFile(from, to, true);
}

} // namespace

void CKVBDoc::RegisterExchangeCommands() {
    OnCommand(ID_IMPORT, [this] { OnImport(); });
    OnCommand(ID_EXPORT, [this] { OnExport(); });
}

void CKVBDoc::OnImport() {
    if (jobMap_->GetVectorLayerCount() == 0)
        return;
    std::wstring path;
    if (!ui::ChooseFile(false, L"", ui::LoadString(IDS_IMPORT_FILTER), L"txt", L"", path))
        return;
    ready = 0;
    files::CreateFolders(ExchangeFolder);
    CSurveyExchangeDlg dialog(ImportSettingsPath, path, static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0)),
                              &ImportSurveyText);
    if (dialog.DoModal() == ui::IdOk)
        ui::MessageBox(text::Format(ui::LoadString(IDS_RECORDS_IMPORTED).c_str(), dialog.GetRecordCount()));
    ShareExchangeSettings(ImportSettingsPath, ExportSettingsPath);
    ready = 1;
}

void CKVBDoc::OnExport() {
    if (jobMap_->GetVectorLayerCount() == 0)
        return;
    std::wstring filter = ui::LoadString(IDS_DXF_FILTER);
    if (jobKind_ == kSurveyJob)
        filter += ui::LoadString(IDS_TEXT_EXPORT_FILTER);
    filter += L"|";
    CSaveDialog dialog(ui::LoadString(IDS_NEW), filter);
    if (dialog.DoModal() != ui::IdOk)
        return;
    ready = 0;
    if (dialog.GetTypeIndex() != 0)
        ExportText(dialog.GetPathName(), *jobMap_);
    else
        ExportDxf(dialog.GetPathName(), *jobMap_);
    ready = 1;
}

void CKVBDoc::ExportText(const std::wstring& path, Map& job) {
    files::CreateFolders(ExchangeFolder);
    CSurveyExchangeDlg dialog(ExportSettingsPath, path, static_cast<VectorLayer*>(job.GetVectorLayer(0)),
                              &ExportSurveyText);
    if (dialog.DoModal() == ui::IdOk)
        ui::MessageBox(text::Format(ui::LoadString(IDS_RECORDS_EXPORTED).c_str(), dialog.GetRecordCount()));
    ShareExchangeSettings(ExportSettingsPath, ImportSettingsPath);
}

bool CKVBDoc::MakeDxfLayersOf(Map& job, Map& dxf) {
    for (int i = 0; i < job.GetVectorLayerCount(); ++i) {
        auto* source = static_cast<VectorLayer*>(job.GetVectorLayer(i));
        VectorStorage* storage = source->GetStorage();
        MapLayer* created = dxf.OpenLayer(source->GetName(), true, storage->GetGeometryType(), storage->HasZ(), true);
        // Features go into the layer at the same position: a layer that did not open fails the export.
        if (created == nullptr || created->GetKind() != MapLayer::kVector)
            return false;
        VectorStorage* target = static_cast<VectorLayer*>(created)->GetStorage();
        for (int f = 0; f < storage->GetFieldCount(); ++f) {
            wchar_t name[51] = {};
            storage->GetFieldName(f, name, 51);
            if (target->AddField(kFieldText, name, storage->GetFieldWidth(f), 0) != 1)
                return false;
        }
    }
    return true;
}

void CKVBDoc::ExportDxf(const std::wstring& path, Map& job) {
    bool succeeded = false;
    std::unique_ptr<Map> dxf = MakeDxfExportMap ? MakeDxfExportMap(path) : nullptr;
    // A drawing is copied whole in memory and written once at the end, under a temporary name
    // renamed over the target: a failed or killed export leaves the earlier file as it was.
    auto* drawing = dynamic_cast<DxfMap*>(dxf.get());
    if (drawing != nullptr)
        drawing->DeferSaves();
    if (dxf && dxf->Save(path) == 1 && MakeDxfLayersOf(job, *dxf)) {
        // The features and the write take seconds for a large job: they run on a worker, which
        // touches the two maps alone, behind the wait form once they outlast half a second.
        ui::RunWithWaitFormAfter(ui::kWaitFormDelayMs, ui::LoadString(IDS_WAIT_EXPORT), [&](ui::WaitProgress&) {
            succeeded =
                CopyJobFeatures && CopyJobFeatures(job, *dxf) && (drawing == nullptr || drawing->WriteDeferred() == 1);
        });
    }
    dxf.reset();
    // No half-written file stays behind.
    if (!succeeded && drawing == nullptr)
        DeleteExportFiles(path);
    ui::MessageBoxById(succeeded ? IDS_EXPORT_SUCCEEDED : IDS_EXPORT_FAILED);
}
