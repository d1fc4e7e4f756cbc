// What the go-to, point and search form tests share: a point layer in memory whose writes can be
// refused and whose reads are counted by row, a map that owns such layers, and a document with
// units in metres or feet.
#pragma once

#include "app/forms/points_document.h"
#include "app/forms/search_result.h"
#include "app/map/map_file.h"
#include "app/map/tests/fake_layer.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

class RegisterStorage : public FakeStorage {
public:
    RegisterStorage() : FakeStorage(L"\\My Documents\\job\\trees.shp") {}
    int GetFeatureKind(int feature) override {
        return static_cast<size_t>(feature) < kinds.size() ? kinds[static_cast<size_t>(feature)] : kind;
    }
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override {
        rowsRead.insert(feature);
        return FakeStorage::ReadAttributes(feature, values, data);
    }
    int WriteAttributes(int feature, const AttributeValue* values) override {
        if (refuseWrites)
            return 0;
        names.at(static_cast<size_t>(feature)) = values[0].text;
        descriptions.at(static_cast<size_t>(feature)) = values[1].text;
        return 1;
    }
    int SetPoint(int feature, const MapPoint& point) override {
        return refuseMoves ? 0 : FakeStorage::SetPoint(feature, point);
    }
    int DeleteFeature(int feature) override {
        if (refuseDeletes)
            return 0;
        names.erase(names.begin() + feature);
        descriptions.erase(descriptions.begin() + feature);
        return FakeStorage::DeleteFeature(feature);
    }
    // A named point with a description.
    void Add(const std::wstring& name, const MapPoint& p, const std::wstring& description = L"") {
        AttributeValues values{};
        SetAttributeText(values[0], name);
        SetAttributeText(values[1], description);
        AddPoint(p, values, nullptr);
    }

    std::vector<int> kinds; // per feature; the storage's kind beyond
    std::set<int> rowsRead;
    bool refuseWrites = false, refuseMoves = false, refuseDeletes = false;
};

class RegisterLayer : public VectorLayer {
public:
    explicit RegisterLayer(std::wstring name) : name_(std::move(name)) {
        storage.fields = {{L"Name", 0, 20, 0}, {L"Description", 0, 40, 0}};
    }
    std::wstring GetName() override { return name_; }
    std::wstring GetFileName() override { return storage.GetFileName(); }
    std::wstring GetCoordinateSystem() override { return {}; }
    VectorStorage* GetStorage() override { return &storage; }

    RegisterStorage storage;

private:
    std::wstring name_;
};

// Lengths shown in feet (or metres) over a job in metres.
class TestUnits : public JobUnits {
public:
    double DistUnitsToMetres(double value) const override { return feet ? value * 0.3048 : value; }
    double MetresToDistUnits(double metres) const override { return feet ? metres / 0.3048 : metres; }
    double MetresToLinearUnit(double metres) const override { return metres; }
    std::wstring ShortDistUnitName() const override { return feet ? L"ft" : L"m"; }
    bool feet = false;
};

class TestDocument : public PointsDocument {
public:
    const JobUnits& Units() override { return units; }
    bool GetCurrentPosition(double& x, double& y, double& z) override {
        x = position.x, y = position.y, z = position.z;
        return true;
    }
    SearchResult& GetSearchResult() override { return result; }
    void ForgetPreviousTarget() override { ++forgotten; }

    TestUnits units;
    MapPoint position{};
    SearchResult result;
    int forgotten = 0;
};

class PointFormsTest : public testing::Test {
protected:
    void SetUp() override {
        ui::ResourceModule* m = ui::ResourceModule::Embedded("rudizodiv");
        ASSERT_NE(m, nullptr);
        ui::SetProgramResources(m);
    }
    // A new layer appended to the map (which owns it).
    RegisterLayer& AddLayer(const std::wstring& name) {
        auto* layer = new RegisterLayer(name);
        map_.AddLayer(layer);
        return *layer;
    }
    // Runs `dialog` modally; `body` acts on it while it is shown. The dialog's result.
    static int Run(ui::Dialog& dialog, const std::function<void()>& body) {
        bool ran = false;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            if (ran) // an inner form the body did not expect: cancel it
                return shown.PressButton(ui::IdCancel);
            ran = true;
            body();
        });
        return dialog.DoModal();
    }
    MapFile map_;
};
