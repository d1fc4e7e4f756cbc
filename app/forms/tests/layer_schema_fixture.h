// A job folder with a real layer of five points and three fields (Name text 12, Height numeric 8
// with 2 decimals, Planted date), made through a job map as the program makes layers, and the
// runs of the Attributes page over it in a sheet. Shared by the page's tests and its peer checks.
#pragma once

#include "app/forms/add_attribute_dlg.h"
#include "app/forms/layer_attribute_page.h"
#include "app/forms/attribute_form_ids.h"
#include "app/map/map_file.h"
#include "app/map/vector_layer.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

class LayerSchemaTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\job"));
        // MIF layers keep the job's system in their header.
        map_.SetCoordinateSystem(
            L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
            L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
            L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
            L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
            L"UNIT[\"Meters\",1]]");
    }

    // A layer `path` (".shp", ".mif" or ".csv") of five points; CSV layers take text fields only.
    std::unique_ptr<VectorLayer> MakeLayer(const std::wstring& path, bool textOnly = false) {
        std::unique_ptr<MapLayer> made(map_.OpenLayer(path, true, kGeometryPoint, 0, false));
        auto* layer = dynamic_cast<VectorLayer*>(made.get());
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return nullptr;
        made.release();
        std::unique_ptr<VectorLayer> owned(layer);
        VectorStorage* s = layer->GetStorage();
        EXPECT_EQ(s->AddField(kFieldText, L"Name", 12, 0), 1);
        EXPECT_EQ(s->AddField(textOnly ? kFieldText : kFieldNumeric, L"Height", 8, textOnly ? 0 : 2), 1);
        EXPECT_EQ(s->AddField(textOnly ? kFieldText : kFieldDate, L"Planted", 8, 0), 1);
        for (int i = 0; i < 5; ++i) {
            AttributeValues values{};
            SetAttributeText(values[0], L"Tree " + std::to_wstring(i + 1));
            if (textOnly) {
                SetAttributeText(values[1], std::to_wstring(10 + i) + L".5");
                SetAttributeText(values[2], L"2024-05-0" + std::to_wstring(i + 1));
            } else {
                values[1].number = 10.5 + i;
                values[2].date[0] = i + 1, values[2].date[1] = 5, values[2].date[2] = 2024;
            }
            const MapPoint at{500000.0 + 10 * i, 6000000.0 + 20 * i, 0};
            GpsData gps{};
            EXPECT_EQ(s->AddPoint(at, values, &gps), 1);
        }
        return owned;
    }

    // Opens the layer's sheet on `page`, runs `body` while it shows, then presses the sheet's
    // OK (or Cancel); the sheet's result.
    int RunSheet(CLayerAttributePage& page, const std::function<void()>& body, int press = ui::IdOk) {
        ui::PropertySheet sheet(L"Layer");
        sheet.AddPage(page);
        int result = -1;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            body();
            shown.PressButton(press);
            result = shown.IsEnded() ? shown.Result() : -1;
            if (!shown.IsEnded())
                shown.PressButton(ui::IdCancel);
        });
        sheet.DoModal();
        return result;
    }

    // Answers the add-attribute form with a name, a kind and (when given) the width and decimals.
    static void Answer(ui::Dialog& d, const std::wstring& name, int kind, const std::wstring& width = L"",
                       const std::wstring& decimals = L"") {
        auto& form = dynamic_cast<CAddAttributeDlg&>(d);
        auto* kinds = form.ItemAs<ui::ComboBox>(IDC_FIELD_KIND);
        if (kinds->IsEnabled())
            kinds->PickByUser(kind);
        if (!name.empty() && form.Item(IDC_FIELD_NAME)->IsEnabled())
            form.ItemAs<ui::ComboBox>(IDC_FIELD_NAME)->SetText(name);
        if (!decimals.empty())
            form.Item(IDC_DECIMALS)->SetText(decimals);
        if (!width.empty())
            form.Item(IDC_WIDTH)->SetText(width);
        form.PressButton(ui::IdOk);
    }

    // Adds a field through "Add..." on the page shown.
    static void AddField(CLayerAttributePage& page, const std::wstring& name, int kind, const std::wstring& width = L"",
                         const std::wstring& decimals = L"") {
        ui::ScopedModalHook answer([&](ui::Dialog& d) { Answer(d, name, kind, width, decimals); });
        page.PressButton(IDC_ADD_FIELD);
    }

    // Widens field `row` through "Modify...".
    static void Widen(CLayerAttributePage& page, int row, const std::wstring& width) {
        page.List().SetSelected(row);
        ui::ScopedModalHook answer([&](ui::Dialog& d) {
            d.Item(IDC_WIDTH)->SetText(width);
            d.PressButton(ui::IdOk);
        });
        page.PressButton(IDC_MODIFY_FIELD);
    }

    std::unique_ptr<VectorLayer> Reopen(const std::wstring& path) {
        return std::unique_ptr<VectorLayer>(dynamic_cast<VectorLayer*>(map_.OpenLayer(path, false, 0, 0, false)));
    }

    // The bytes of a device file; empty when it cannot be read.
    static std::string ReadFile(const std::wstring& device) {
        std::string host;
        if (!files::ToHostPath(device, host))
            return {};
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    MapFile map_;
};
