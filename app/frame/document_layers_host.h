// What the layers page asks of the job document: adding a layer by the job's kind, whether a layer
// is being logged into, the user status, the job system and the symbols of every layer.
#pragma once

#include "app/forms/layers_page.h"

class CKVBDoc;

class DocumentLayersHost : public LayersHost {
public:
    explicit DocumentLayersHost(CKVBDoc& document) : document_(document) {}

    MapLayer* AddLayer(bool background) override;
    bool IsLoggingInto(const MapLayer* layer) override;
    int UserStatus() override;
    void CalibrateImage(RasterLayer* layer) override;
    void RefreshLayerSymbols() override;
    void ChangeLayers(const std::function<void()>& change) override;

private:
    CKVBDoc& document_;
};
