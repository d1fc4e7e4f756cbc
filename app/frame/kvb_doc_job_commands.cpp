// The job, layer and status commands of the document, and the menu states of Import, Export and
// Calibration.
#include "app/forms/points_dlg.h"
#include "app/forms/job_property_sheet.h"
#include "app/forms/layers_page.h"
#include "app/frame/document_layers_host.h"
#include "app/frame/document_units.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "platform/ui/command.h"
#include "platform/ui/message_box.h"

// For Import and Export only the menu states are set here; their handlers are registered in
// RegisterExchangeCommands.
void CKVBDoc::RegisterJobCommands() {
    OnCommand(ID_LAYERS, [this] { OnLayers(); });
    OnUpdateCommand(ID_LAYERS, [this](ui::CommandState& s) { OnUpdateJobReady(s); });
    OnCommand(ID_POINTS, [this] { OnPoints(); });
    OnUpdateCommand(ID_POINTS, [this](ui::CommandState& s) { OnUpdatePoints(s); });
    OnCommand(ID_JOB_PROPERTIES, [this] { OnJobProperties(); });
    OnUpdateCommand(ID_JOB_PROPERTIES, [this](ui::CommandState& s) { OnUpdateJobReady(s); });
    OnCommand(kBackgroundMismatchCommand, [this] { OnBackgroundCsMismatch(); });
    // An empty handler makes this a known command that does nothing.
    OnCommand(ID_NO_ACTION, [] {});
    OnUpdateCommand(ID_IMPORT, [this](ui::CommandState& s) { OnUpdateImport(s); });
    OnUpdateCommand(ID_EXPORT, [this](ui::CommandState& s) { OnUpdateExport(s); });
    OnCommand(ID_CALIBRATION, [this] { OnCalibration(); });
    OnUpdateCommand(ID_CALIBRATION, [this](ui::CommandState& s) { OnUpdateCalibration(s); });
}

void CKVBDoc::OnLayers() {
    ready = 0;
    // The sheet works on the document through host, so host is declared first and outlives it.
    DocumentLayersHost host(*this);
    CLayersSheet sheet(jobMap_.get(), &host);
    sheet.DoModal();
    // The page changes the layers at once, so the job is saved whatever the sheet's answer.
    jobMap_->Save(GetPathName());
    // The selection holds a layer pointer and a feature index, and neither can be relied on after
    // the sheet has changed the layers.
    ClearSelection();
    // The layers may have gone or been opened again.
    lastGoToLayer = nullptr;
    // Reset together with lastGoToLayer, so the last target is not taken for a feature of a layer
    // that is gone.
    lastTargetWasFeature = false;
    ready = 1;
}

// The dialog gets pointers to points and to the document's own code list, and both outlive its
// DoModal.
void CKVBDoc::OnPoints() {
    DocumentPoints points(*this);
    CPointsDlg dialog(jobMap_.get(), jobSystem_.IsGeographic());
    dialog.document = &points;
    dialog.featureCodes = &featureCodes_;
    dialog.DoModal();
}

// The sheet is given the job's own coordinate system, with the choice of a new one turned off
// before it is shown.
void CKVBDoc::OnJobProperties() {
    CJobPropertySheet sheet(&jobSystem_, L"", true, {GetPathName(), jobKind_}, nullptr, 0);
    sheet.disableNewSystem = true;
    sheet.DoModal();
}

void CKVBDoc::OnBackgroundCsMismatch() { ui::MessageBoxById(IDS_BACKGROUND_MISMATCH); }

void CKVBDoc::OnUpdateJobReady(ui::CommandState& state) { state.Enable(jobReady != 0); }

void CKVBDoc::OnUpdatePoints(ui::CommandState& state) { state.Enable(jobReady != 0 && jobKind_ != kSurveyShapeJob); }

// Text import is for survey jobs only; the records go into the job's first layer.
void CKVBDoc::OnUpdateImport(ui::CommandState& state) { state.Enable(jobReady != 0 && jobKind_ == kSurveyJob); }

// The layer count is tested before layer 0 is touched, as a job may have none. Only the features
// of that first layer are counted.
void CKVBDoc::OnUpdateExport(ui::CommandState& state) {
    state.Enable(jobReady != 0 && jobMap_->GetVectorLayerCount() > 0 &&
                 static_cast<VectorLayer*>(jobMap_->GetVectorLayer(0))->GetStorage()->GetFeatureCount() > 0);
}

// A job in geographic coordinates has no plane grid to calibrate, so the command is disabled for
// it.
void CKVBDoc::OnUpdateCalibration(ui::CommandState& state) {
    state.Enable(jobReady != 0 && !jobSystem_.IsGeographic() && jobKind_ != kSurveyShapeJob);
}
