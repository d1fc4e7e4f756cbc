#include "app/storage/osm/osm_layer_imitation.h"

#include "app/map/view_transform.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/storage/csv/csv_token.h"
#include "platform/files/file_modes.h"
#include "platform/ui/wait_cursor.h"

namespace Osm {

namespace {

// The file name of a path without its folder and extension.
std::wstring TitleOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.resize(dot);
    return name;
}

std::wstring CurrentJobWkt() {
    JobCoordSystem* job = CsvToken::CurrentJobSystem();
    return job != nullptr && job->HasSystem() ? job->GetWkt() : std::wstring();
}

} // namespace

void StorageImitation::SetHit(Layer* layer, int feature) {
    hitLayer_ = layer;
    hitFeature_ = layer == nullptr ? -1 : feature;
}

const std::wstring& StorageImitation::GetFileName() {
    static const std::wstring name = L"osm.txt";
    return name;
}

int StorageImitation::GetFieldCount() {
    return hitLayer_ == nullptr ? 0 : hitLayer_->GetStorage()->GetFeatureFieldCount(hitFeature_);
}

int StorageImitation::GetFieldType(int field) {
    return hitLayer_ == nullptr ? kFieldNone : hitLayer_->GetStorage()->GetFieldType(field);
}

wchar_t* StorageImitation::GetFieldName(int field, wchar_t* buffer, int length) {
    if (hitLayer_ == nullptr)
        return buffer;
    return hitLayer_->GetStorage()->GetFeatureFieldName(hitFeature_, field, buffer, length);
}

int StorageImitation::ReadAttributes(int, AttributeValue* values, GpsData* data) {
    return hitLayer_ == nullptr ? 0 : hitLayer_->GetStorage()->ReadAttributes(hitFeature_, values, data);
}

// The loader: parses the file into its own map and hands the map to the layer when it succeeded.
class LayerImitation::ThreadHandler : public IThreadHandler {
public:
    ThreadHandler(LayerImitation& owner, const std::wstring& path, const std::wstring& wkt)
        : owner_(owner), path_(path), map_(std::make_unique<Map>(wkt.c_str())),
          reader_(std::make_unique<Sax::Reader>(path, *map_)) {}

    int Run() override {
        if (!reader_->Parse())
            return 0; // the map stays here; the layer never gets one
        owner_.HandOver(std::move(map_));
        return 0;
    }
    void RequestStop() override { reader_->Abort(); }

private:
    LayerImitation& owner_;
    std::wstring path_;
    std::unique_ptr<Map> map_;
    std::unique_ptr<Sax::Reader> reader_;
};

LayerImitation::LayerImitation(const std::wstring& path) : title_(TitleOf(path)), path_(path) {}

LayerImitation::~LayerImitation() {
    StopLoading();
    map_.reset();
}

void LayerImitation::StopLoading() {
    if (handler_ && thread_ && thread_->IsRunning()) {
        ui::WaitCursor wait;
        handler_->RequestStop();
        thread_->Wait(kInfinite);
    }
    // The thread object first: it joins the ended thread before its handler goes.
    thread_.reset();
    handler_.reset();
}

int LayerImitation::StartLoading() {
    if (!files::UniqueFile(files::OpenFile(path_, "rb")))
        return 0;
    // An earlier load is stopped before its handler is freed, which its thread may still be using.
    StopLoading();
    {
        // The hit storage points into the earlier map; both go before a new one can arrive.
        CriticalSection::Lock lock(mapLock_);
        storage_.SetHit(nullptr, -1);
        map_.reset();
    }
    handler_ = std::make_unique<ThreadHandler>(*this, path_, CurrentJobWkt());
    {
        // Set before the thread starts, so that a quick handover cannot be overtaken.
        CriticalSection::Lock lock(stateLock_);
        loading_ = true;
    }
    thread_ = std::make_unique<WinThread>(*handler_);
    return 1;
}

void LayerImitation::HandOver(std::unique_ptr<Map> map) {
    {
        CriticalSection::Lock lock(mapLock_);
        map_ = std::move(map);
    }
    CriticalSection::Lock lock(stateLock_);
    loading_ = false;
}

int LayerImitation::SetCoordinateSystem(const std::wstring& wkt) {
    if (wkt.empty())
        return 1;
    CriticalSection::Lock lock(mapLock_);
    if (map_)
        map_->SetCoordinateSystem(wkt);
    else
        pending_ = wkt;
    return 1;
}

int LayerImitation::IsBusy() {
    if (!handler_ || !thread_ || !thread_->IsRunning())
        return 0;
    CriticalSection::Lock lock(stateLock_);
    return loading_ ? 1 : 0;
}

bool LayerImitation::UseMap(const std::function<void(Map&)>& use) {
    CriticalSection::Lock lock(mapLock_);
    if (!map_)
        return false;
    if (!pending_.empty()) {
        ui::WaitCursor wait; // re-projecting a large file takes a moment
        map_->SetCoordinateSystem(pending_);
        pending_.clear();
    }
    use(*map_);
    return true;
}

int LayerImitation::Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
                         double centreY) {
    int finished = 1;
    // The view transform is already set, turned or not: the map's drawing takes no rotation.
    UseMap([&](Map& map) { finished = map.Draw(dc, client, scale, centreX, centreY, 0) < 0 ? 0 : 1; });
    return finished;
}

int LayerImitation::HitTest(const MapPoint& point) {
    gdi::Point screen;
    MapPointToScreen(point, screen);
    Layer* hit = nullptr;
    int feature = -1;
    UseMap([&](Map& map) { hit = dynamic_cast<Layer*>(map.HitTest(screen, feature)); });
    storage_.SetHit(hit, feature);
    return hit != nullptr ? 0 : -1;
}

void LayerImitation::DrawFeature(gdi::DeviceContext& dc, int) {
    UseMap([&](Map&) {
        if (Layer* hit = storage_.HitLayer())
            hit->DrawFeature(dc, storage_.HitFeature());
    });
}

} // namespace Osm
