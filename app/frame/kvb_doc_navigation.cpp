// Find, Go To and Stakeout: a target in the job and the navigation state the view, the voice and
// the Log command read.
#include "app/frame/kvb_doc.h"

#include "app/forms/goto_dlg.h"
#include "app/forms/goto_dest_dlg.h"
#include "app/forms/search_dlg.h"
#include "app/forms/search_results_dlg.h"
#include "app/forms/search_result.h"
#include "app/frame/document_units.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_view.h"
#include "app/receiver/position/geodetic.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_cursor.h"

#include <limits>

namespace {

enum CommandId { ID_FIND = 32774, ID_GOTO = 32775, ID_STAKEOUT = 32812 };
enum StringId { IDS_GO_TO_ANOTHER = 135, IDS_GO_TO_SELECTED = 136, IDS_STAKEOUT = 165, IDS_STAKE_ANOTHER = 556 };
// The results dialog hands these values back in its action field, and OnFind branches on them, so
// both sides must agree on the numbers.
enum SearchAction { kNavigate = 1, kShowOnMap = 2, kSearchAgain = 3 };
// The stakeout dialog and the lookup that follows it must use the same layer, because the dialog
// returns a feature index that has meaning only within that layer.
enum { kStakeoutLayer = 0 };

} // namespace

// Compares squared distances, which order the vertices as true distances would without a root.
// From (0, 0), vertices (3, 4) and (6, 8) give 25 and 100, so the first wins. Only vertices count,
// not the segments between them, and of two equally near ones the earlier is kept. An empty line
// returns false and leaves the point untouched. The guard spans the count and the reads, so both
// see one state of the line.
bool FindNearestVertex(Line& line, double x, double y, MapPoint& point) {
    Line::Guard guard(line);
    double best = std::numeric_limits<double>::max();
    bool found = false;
    const int count = line.GetPointCount();
    for (int i = 0; i < count; ++i) {
        MapPoint p;
        line.GetPoint(i, p);
        const double d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        if (d < best) {
            best = d;
            point = p;
            found = true;
        }
    }
    return found;
}

// Turns a feature into one point to head for. A point feature is its own target and ignores x and
// y; a line or area gives its vertex nearest to them, so the same feature can yield another target
// once the position has moved. Other kinds fail.
bool GetFeatureTargetPoint(VectorStorage& storage, int feature, double x, double y, MapPoint& point) {
    switch (storage.GetFeatureKind(feature)) {
    case kGeometryPoint:
        return storage.GetPoint(feature, point) == 1;
    case kGeometryLine:
    case kGeometryArea: {
        std::unique_ptr<Line> line = storage.NewLine();
        return line && storage.GetLine(feature, *line) == 1 && FindNearestVertex(*line, x, y, point);
    }
    default:
        return false;
    }
}

void CKVBDoc::RegisterNavigationCommands() {
    OnCommand(ID_FIND, [this] { OnFind(); });
    OnCommand(ID_GOTO, [this] { OnGoTo(); });
    OnCommand(ID_STAKEOUT, [this] { OnStakeout(); });
    OnUpdateCommand(ID_FIND, [this](ui::CommandState& s) { OnUpdateFind(s); });
    OnUpdateCommand(ID_GOTO, [this](ui::CommandState& s) { OnUpdateGoTo(s); });
    OnUpdateCommand(ID_STAKEOUT, [this](ui::CommandState& s) { OnUpdateStakeout(s); });
}

// Compares addresses and never dereferences the argument, so a remembered layer that has since
// left the map simply gives -1.
int CKVBDoc::IndexOfVectorLayer(const MapLayer* layer) {
    for (int i = 0; i < jobMap_->GetVectorLayerCount(); ++i)
        if (jobMap_->GetVectorLayer(i) == layer)
            return i;
    return -1;
}

void CKVBDoc::OnUpdateFind(ui::CommandState& state) {
    state.Enable(jobMap_->GetVectorLayerCount() > 0);
}

void CKVBDoc::OnUpdateGoTo(ui::CommandState& state) {
    state.SetCheck(navigating ? 1 : 0);
    state.Enable(jobMap_->GetVectorLayerCount() > 0);
}

void CKVBDoc::OnUpdateStakeout(ui::CommandState& state) {
    const AppSettings& settings = Settings();
    state.Enable(jobReady != 0 && settings.SurveyMode == 0 && settings.ConfigType == 1 && jobKind_ != kSurveyShapeJob);
    // The dots announce a dialog. While a stakeout is active the command first ends it, so they
    // are dropped.
    state.SetText(ui::LoadString(IDS_STAKEOUT) + (stakeoutActive ? L"" : L"..."));
    state.SetCheck(stakeoutActive ? 1 : 0);
}

SearchResult& CKVBDoc::GetSearchResult() {
    if (!searchResult_)
        searchResult_ = std::make_unique<SearchResult>();
    return *searchResult_;
}

// Clearing ready makes the view's tick return early while the dialogs are open. Inside the loop
// every way out is a break, so control reaches the line that sets it again; a return there would
// leave the ticks stopped.
void CKVBDoc::OnFind() {
    ready = 0;
    auto search = std::make_unique<CSearchDlg>(nullptr, jobKind_ == kSurveyJob);
    search->map = jobMap_.get();
    double x = 0, y = 0;
    GetCurrentPositionXY(x, y);
    CSearchResultsDlg results(x, y, jobSystem_.IsGeographic());
    // This call also creates searchResult_, which the loop below then uses directly.
    results.result = &GetSearchResult();
    for (;;) {
        if (search->DoModal() != ui::IdOk)
            break;
        VectorLayer* layer = search->GetLayer();
        if (layer == nullptr)
            break;
        {
            // The inner block ends the wait cursor before the results dialog opens.
            ui::WaitCursor wait;
            searchResult_->Search(layer->GetStorage(), search->criteria, search->used);
        }
        results.layer = layer;
        results.DoModal();
        const int feature = results.featureIndex;
        MapPoint point;
        if (results.action == kNavigate) {
            // The position is read again because it may have changed while the dialogs were open,
            // and it decides which vertex of a line is nearest.
            GetCurrentPositionXY(x, y);
            if (feature >= 0 && GetFeatureTargetPoint(*layer->GetStorage(), feature, x, y, point)) {
                double latitude = 0, longitude = 0, height = 0;
                if (JobToWgs84(point, latitude, longitude, height))
                    distanceAzimuth_.SetOrigin(latitude, longitude);
            }
            break;
        }
        if (results.action == kShowOnMap) {
            // The pair selects the feature: the view highlights it when drawing, and OnGoTo offers
            // it as the target.
            selectedLayer = layer;
            selectedFeature = feature;
            GetCurrentPositionXY(x, y);
            if (feature >= 0 && GetFeatureTargetPoint(*layer->GetStorage(), feature, x, y, point))
                if (auto* view = dynamic_cast<CKVBView*>(GetFirstView()))
                    view->CenterOn(point);
            break;
        }
        if (results.action != kSearchAgain)
            break;
    }
    search.reset();
    ready = 1;
}

void CKVBDoc::OnGoTo() {
    // Choosing the command during navigation ends it before asking about another target, so
    // answering no leaves it ended. Stakeout is cleared too, because the navigation panel switches
    // it on by itself close to the target.
    if (navigating) {
        navigating = 0;
        stakeoutActive = 0;
        if (ui::MessageBoxById(IDS_GO_TO_ANOTHER, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
            return;
    }
    ready = 0;
    VectorLayer* targetLayer = nullptr;
    int targetFeature = -1;
    bool target = false;
    if (selectedLayer != nullptr && selectedFeature >= 0) {
        // Declining the selected feature ends the command without opening the dialog; the dialog
        // appears only when nothing is selected.
        if (ui::MessageBoxById(IDS_GO_TO_SELECTED, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes) {
            ready = 1;
            return;
        }
        targetLayer = selectedLayer;
        targetFeature = selectedFeature;
    } else {
        double x = 0, y = 0;
        GetCurrentPositionXY(x, y);
        // Without a remembered layer still in the map, the last one is proposed: index 2 of three
        // layers, and 0 when there are none.
        int layerIndex = IndexOfVectorLayer(lastGoToLayer);
        if (layerIndex < 0)
            layerIndex = std::max(jobMap_->GetVectorLayerCount() - 1, 0);
        CGotoDestDlg dialog(jobMap_.get(), layerIndex, jobSystem_.IsGeographic(), x, y, lastTargetWasFeature);
        const DocumentUnits units(*this);
        dialog.units = &units;
        if (dialog.DoModal() == ui::IdOk) {
            int layer = -1, feature = -1;
            lastTargetWasFeature = dialog.GetSelectedFeature(layer, feature);
            if (!lastTargetWasFeature)
                target = dialog.GetTargetCoordinates(navigationTarget.x, navigationTarget.y);
            if (lastTargetWasFeature && feature >= 0 && layer >= 0 && layer < jobMap_->GetVectorLayerCount()) {
                targetLayer = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(layer));
                targetFeature = feature;
                lastGoToLayer = targetLayer;
            }
        }
    }
    // Both ways of choosing a feature meet here, whereas typed coordinates have already gone into
    // navigationTarget. The position is read afresh because the dialog may have been open for some
    // time.
    if (targetLayer != nullptr && targetFeature >= 0) {
        double x = 0, y = 0;
        GetCurrentPositionXY(x, y);
        target = GetFeatureTargetPoint(*targetLayer->GetStorage(), targetFeature, x, y, navigationTarget);
    }
    if (target) {
        double latitude = 0, longitude = 0, height = 0;
        JobToWgs84({navigationTarget.x, navigationTarget.y, 0}, latitude, longitude, height);
        // Only a geographic job gets an ECEF target; otherwise zeros replace whatever an earlier
        // target left.
        if (jobSystem_.IsGeographic())
            GeodeticToEcef(latitude, longitude, height, targetEcef[0], targetEcef[1], targetEcef[2]);
        else
            targetEcef[0] = targetEcef[1] = targetEcef[2] = 0;
        distanceAzimuth_.SetOrigin(latitude, longitude);
        navigating = 1;
        if (auto* view = dynamic_cast<CKVBView*>(GetFirstView()))
            view->CenterOnPosition();
    }
    ready = 1;
}

// Leaves the navigating flag alone. The view tests stakeout first, so ending a stakeout begun
// during navigation brings the navigation panel back.
void CKVBDoc::OnStakeout() {
    if (stakeoutActive) {
        stakeoutActive = 0;
        if (ui::MessageBoxById(IDS_STAKE_ANOTHER, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
            return;
    }
    ready = 0;
    double x = 0, y = 0;
    GetCurrentPositionXY(x, y);
    CGotoDlg dialog(jobMap_.get(), x, y, jobSystem_.IsGeographic(), kStakeoutLayer, true, false);
    if (dialog.DoModal() == ui::IdOk && dialog.GetChosenFeature() >= 0 && jobMap_->GetVectorLayerCount() > 0) {
        VectorStorage* storage = static_cast<VectorLayer*>(jobMap_->GetVectorLayer(kStakeoutLayer))->GetStorage();
        MapPoint point;
        const int feature = dialog.GetChosenFeature();
        if (feature < storage->GetFeatureCount() && storage->GetPoint(feature, point) == 1) {
            navigationTarget = point;
            auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
            // Every slot starts as empty text, so targetName comes out empty if the read leaves
            // the first slot alone.
            for (int k = 0; k < kAttributeSlots; ++k)
                SetAttributeText(values[k], L"");
            storage->ReadAttributes(feature, values.get(), nullptr);
            targetName = values[0].text;
            double latitude = 0, longitude = 0, height = 0;
            if (jobSystem_.IsGeographic() && JobToWgs84(point, latitude, longitude, height))
                GeodeticToEcef(latitude, longitude, height, targetEcef[0], targetEcef[1], targetEcef[2]);
            else
                targetEcef[0] = targetEcef[1] = targetEcef[2] = 0;
            // Set only after the target, its name and its ECEF position are in place; a cancelled
            // dialog or a feature without a readable point never gets here.
            stakeoutActive = 1;
        }
    }
    ready = 1;
}
