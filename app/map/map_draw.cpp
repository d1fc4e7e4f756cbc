// Drawing a map into the view and finding the feature under a tap.
#include "app/map/draw_interrupt.h"
#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "app/map/view_transform.h"

namespace {

// The storage's geometry kind of a vector layer of the map; -1 without a storage.
int KindOf(MapLayer* layer) {
    // A null layer and one that is no VectorLayer both come out of the cast as null, so either
    // ends as -1 without being dereferenced.
    auto* vector = dynamic_cast<VectorLayer*>(layer);
    VectorStorage* storage = vector != nullptr ? vector->GetStorage() : nullptr;
    return storage != nullptr ? storage->GetGeometryType() : -1;
}

} // namespace

int Map::DrawWithView(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX, double centreY,
                      double rotationDegrees) {
    // Has to come before Draw, which sets no transform itself although its layers draw with the
    // current one.
    SetViewTransform(dc, client, scale, centreX, centreY, rotationDegrees);
    return Draw(dc, client, scale, centreX, centreY, rotationDegrees);
}

int Map::Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX, double centreY,
              double rotationDegrees) {
    (void)rotationDegrees;
    const uint32_t start = DrawTickCount();
    SetDrawStart(start);
    // Rasters are painted first, so that the vector layers drawn afterwards lie on top of them.
    for (int i = 0; i < GetRasterLayerCount(); ++i) {
        MapLayer* layer = GetRasterLayer(i);
        if (layer != nullptr && layer->shown)
            layer->Draw(dc, client, scale, centreX, centreY);
    }
    // A later kind paints over an earlier one. With a point layer listed before an area layer, the
    // area is still drawn first and the points stay visible; list order decides only within one
    // kind.
    static constexpr int kDrawOrder[] = {kGeometryArea, kGeometryLine, kGeometryPoint, kGeometryNone};
    for (int kind : kDrawOrder) {
        for (int i = 0; i < GetVectorLayerCount(); ++i) {
            MapLayer* layer = GetVectorLayer(i);
            if (layer == nullptr || !layer->shown || KindOf(layer) != kind)
                continue;
            // An interrupted layer ends the whole drawing. The -1 tells the caller so, where a
            // finished drawing returns its elapsed ticks.
            if (layer->Draw(dc, client, scale, centreX, centreY) == 0)
                return -1;
        }
    }
    return static_cast<int>(DrawTickCount() - start);
}

VectorLayer* Map::HitTest(const gdi::Point& screen, int& feature) {
    MapPoint p;
    ScreenPointToMap(screen, p);
    // The reverse of the drawing order, so the kind painted on top is asked first: a tap on a
    // point inside an area finds the point. Within one kind, the first layer in the list that
    // reports a hit wins.
    static constexpr int kHitOrder[] = {kGeometryNone, kGeometryPoint, kGeometryLine, kGeometryArea};
    for (int kind : kHitOrder) {
        for (int i = 0; i < GetVectorLayerCount(); ++i) {
            MapLayer* layer = GetVectorLayer(i);
            if (layer == nullptr || !layer->shown || KindOf(layer) != kind)
                continue;
            auto* vector = static_cast<VectorLayer*>(layer);
            const int hit = vector->HitTest(p);
            if (hit >= 0) {
                feature = hit;
                return vector;
            }
        }
    }
    feature = -1;
    return nullptr;
}
