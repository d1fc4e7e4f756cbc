/*
 * Hands the layers page's requests on to the job document, adding a search of the logging slots
 * and a lock around layer changes.
 */
#include "app/frame/document_layers_host.h"

#include "app/frame/kvb_doc.h"

MapLayer* DocumentLayersHost::AddLayer(bool background) {
    return document_.AddLayer(background, document_.GetPathName());
}

bool DocumentLayersHost::IsLoggingInto(const MapLayer* layer) {
    // A null layer never matches, not even a slot whose own layer is null.
    for (const CKVBDoc::LoggingSlot& slot : document_.slots)
        if (layer != nullptr && slot.layer == layer)
            return true;
    return false;
}

int DocumentLayersHost::UserStatus() {
    return document_.Settings().UserStatus;
}

void DocumentLayersHost::CalibrateImage(RasterLayer* layer) {
    document_.CalibrateImage(layer);
}

void DocumentLayersHost::RefreshLayerSymbols() {
    document_.RefreshLayerSymbols();
}

void DocumentLayersHost::ChangeLayers(const std::function<void()>& change) {
    // Held until the callback returns or throws.
    CriticalSection::Lock lock(document_.Process().Handler().TransformationLock);
    change();
}
