#include "app/storage/osm/osm_element.h"

namespace Osm {

bool Way::AddNodeReference(ElementId ref) {
    const MapPoint* node = host_->GetNode(ref);
    if (node == nullptr)
        return false;
    refs.push_back(ref);
    points.push_back(*node);
    WidenExtent(box, node->x, node->y);
    return true;
}

void Way::Rebuild() {
    ClearExtent(box);
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (const MapPoint* node = host_->GetNode(refs[i]))
            points[i] = *node;
        WidenExtent(box, points[i].x, points[i].y);
    }
}

} // namespace Osm
