// A fresh device root with "\My Documents" for each DXF job test, and readers of what a job wrote.
#pragma once

#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace dxfjob {

// One entity of a written drawing: its type and its groups in file order.
struct Entity {
    std::string type;
    std::vector<std::pair<int, std::string>> groups;
    // The value of the index-th group of the code, or "<none>".
    std::string Get(int code, int index = 0) const {
        for (const auto& [c, v] : groups)
            if (c == code && index-- == 0)
                return v;
        return "<none>";
    }
    double Number(int code) const { return std::stod(Get(code)); }
};

// The groups of a DXF text, trimmed of the line ends and the padding of the group codes.
inline std::vector<std::pair<int, std::string>> ReadGroups(const std::string& dxf) {
    std::istringstream in(dxf);
    std::string code, value;
    std::vector<std::pair<int, std::string>> out;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        const int number = std::stoi(code);
        // Integers are written right-aligned in six columns.
        const bool integer = (number >= 60 && number <= 99) || (number >= 170 && number <= 179) ||
                             (number >= 270 && number <= 289) || (number >= 370 && number <= 389);
        if (integer)
            value.erase(0, value.find_first_not_of(' '));
        out.emplace_back(number, value);
    }
    return out;
}

// The entities of the named section ("ENTITIES", or "BLOCKS" for the blocks and their contents).
inline std::vector<Entity> SectionEntities(const std::string& dxf, const std::string& section = "ENTITIES") {
    std::vector<Entity> out;
    bool inside = false;
    std::string previous;
    for (const auto& [code, value] : ReadGroups(dxf)) {
        if (code == 2 && previous == "SECTION") {
            inside = value == section;
            previous.clear();
            continue;
        }
        if (code == 0) {
            previous = value;
            if (value == "ENDSEC" || value == "SECTION") {
                inside = false;
                continue;
            }
            if (inside)
                out.push_back({value, {}});
            continue;
        }
        previous.clear();
        if (inside && !out.empty())
            out.back().groups.emplace_back(code, value);
    }
    return out;
}

// The names of the sections in file order.
inline std::vector<std::string> SectionNames(const std::string& dxf) {
    std::vector<std::string> names;
    std::string previous;
    for (const auto& [code, value] : ReadGroups(dxf)) {
        if (code == 2 && previous == "SECTION")
            names.push_back(value);
        previous = code == 0 ? value : "";
    }
    return names;
}

inline std::vector<std::string> Types(const std::vector<Entity>& entities) {
    std::vector<std::string> types;
    for (const Entity& e : entities)
        types.push_back(e.type);
    return types;
}

// Attribute slots holding the texts, the others empty.
struct Values {
    Values(std::initializer_list<const wchar_t*> texts = {}) {
        for (AttributeValue& v : slots)
            SetAttributeText(v, L"");
        int k = 0;
        for (const wchar_t* t : texts)
            SetAttributeText(slots[k++], t);
    }
    AttributeValues slots;
};

class JobTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    }
    static std::string FileText(const std::wstring& path) {
        std::string bytes;
        files::ReadBinaryFile(path, bytes);
        return bytes;
    }
    static void WriteText(const std::wstring& path, const std::string& bytes) {
        ASSERT_TRUE(files::WriteBinaryFile(path, bytes));
    }
    // A new layer of the job with text fields.
    static DxfStorage& NewLayer(DxfMap& map, const wchar_t* name, std::initializer_list<const wchar_t*> fields = {}) {
        auto* layer = dynamic_cast<DxfLayer*>(map.OpenLayer(name, true, 1, 1, true));
        EXPECT_NE(layer, nullptr);
        for (const wchar_t* f : fields)
            EXPECT_EQ(layer->Storage().AddField(kFieldText, f, 250, 0), 1);
        return layer->Storage();
    }
    static std::vector<std::wstring> LayerNames(DxfMap& map) {
        std::vector<std::wstring> names;
        for (int i = 0; i < map.GetVectorLayerCount(); ++i)
            names.push_back(map.GetVectorLayer(i)->GetName());
        return names;
    }
    // The storage of the named layer, or null.
    static DxfStorage* Layer(DxfMap& map, const std::wstring& name) {
        for (int i = 0; i < map.GetVectorLayerCount(); ++i)
            if (map.GetVectorLayer(i)->GetName() == name)
                return map.GetStorage(i);
        return nullptr;
    }
    static std::vector<std::wstring> FieldNames(VectorStorage& storage) {
        std::vector<std::wstring> names;
        for (int k = 0; k < storage.GetFieldCount(); ++k) {
            wchar_t name[512];
            names.emplace_back(storage.GetFieldName(k, name, 512));
        }
        return names;
    }
    static std::vector<std::wstring> ReadValues(VectorStorage& storage, int feature, int* result = nullptr) {
        AttributeValues values;
        const int read = storage.ReadAttributes(feature, values, nullptr);
        if (result != nullptr)
            *result = read;
        std::vector<std::wstring> out;
        for (int k = 0; k < storage.GetFieldCount(); ++k)
            out.emplace_back(values[k].text);
        return out;
    }
};

} // namespace dxfjob
