// The layer forms offscreen against the program's resources, in a fresh device root; screenshots go
// to $VELTRA_SCREENSHOTS when it is set.
#pragma once

#include "app/map/map.h"
#include "app/map/tests/fake_layer.h"
#include "app/map/tests/map_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

#include <cstdlib>
#include <string>
#include <vector>

class LayerFormsTest : public MapFolderTest {
protected:
    void SetUp() override {
        MapFolderTest::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    }
    void Screenshot(const ui::Window& window, const std::string& name) {
        ASSERT_TRUE(window.GrabToPng(Host(name)));
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            window.GrabToPng(std::string(keep) + "/" + name);
    }
};

// A map whose new layers are fake layers named by the path given (as a DXF job names its layers),
// or none when it refuses them.
class NamingMap : public Map {
public:
    int Open(const std::wstring&) override { return 1; }
    int Save(const std::wstring&) override { return 1; }
    std::wstring GetFileName() override { return fileName; }
    MapLayer* OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add) override {
        opened.push_back(path);
        if (refuse || !create || geometryKind != 0 || hasZ != 0 || !add)
            return nullptr;
        auto* layer = new FakeLayer(L"\\My Documents\\" + path + L".fake");
        AddLayer(layer);
        return layer;
    }
    std::wstring fileName = L"\\My Documents\\job.map";
    bool refuse = false;
    std::vector<std::wstring> opened;
};
