#include "app/storage/dxf/dxf_entity.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstring>

namespace {

constexpr int kLayerNameLength = 1024;

// The entity read on this thread: its input and the layer name met so far.
struct EntityReadState {
    DxfInput* input;
    char* layerName;
    bool haveLayerName;
};
thread_local EntityReadState* t_readState = nullptr;

} // namespace

double* DxfPointField(int groupCode, int base, DxfVector3& point) {
    if (groupCode == base)
        return &point.x;
    if (groupCode == base + 10)
        return &point.y;
    if (groupCode == base + 20)
        return &point.z;
    return nullptr;
}

DxfInput* DxfEntity::ReadingInput() {
    return t_readState != nullptr ? t_readState->input : nullptr;
}

double* DxfEntity::DoubleField(int) {
    return nullptr;
}

std::int16_t* DxfEntity::Int16Field(int) {
    return nullptr;
}

DxfGeometryKind DxfEntity::ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                           DxfVector3& extrusion, double& thickness) {
    points.Clear();
    indices.Clear();
    extrusion = {0, 0, 1};
    thickness = 0;
    return kDxfGeometryNone;
}

void DxfEntity::ResolveReferences(DxfModel&) {}

int DxfEntity::Read(DxfInput& input) {
    char layerName[kLayerNameLength + 1];
    layerName[0] = '\0';
    EntityReadState state{&input, layerName, false};
    EntityReadState* outer = t_readState;
    t_readState = &state;
    marks_ |= kDxfMarkReading;
    int result = DxfRecordSet::Read(input);
    marks_ &= static_cast<std::uint16_t>(~kDxfMarkReading);
    t_readState = outer;
    if (result) {
        DxfModel* model = input.GetModel();
        DxfLayerDef* layer = state.haveLayerName && model != nullptr ? model->AddLayer(layerName, 7, 0) : nullptr;
        SetLayer(layer);
    }
    return result;
}

int DxfEntity::HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool*) {
    if (double* field = DoubleField(groupCode)) {
        *field = value.d;
        return 1;
    }
    if (std::int16_t* field = Int16Field(groupCode)) {
        *field = value.i16;
        return 1;
    }
    switch (groupCode) {
    case 8:
        if ((marks_ & kDxfMarkReading) && t_readState != nullptr) {
            std::strncpy(t_readState->layerName, value.string, kLayerNameLength);
            t_readState->layerName[kLayerNameLength] = '\0';
            t_readState->haveLayerName = true;
        }
        return 1;
    case 62:
        colour_ = value.i16;
        return 1;
    case 67:
        // Kept as read: writing 1 for a 0 would move a model-space entity into paper space.
        marks_ |= kDxfMarkPaperSpace;
        paperSpace_ = value.i16;
        return 1;
    case 100:
        marks_ |= kDxfMarkSubclass;
        return std::strcmp(value.string, "AcDbEntity") == 0 ? 1 : 0;
    case 102:
        return 1;
    case 5:
        marks_ |= kDxfMarkHandle;
        return 0;
    case 6:
        marks_ |= kDxfMarkLinetype;
        return 0;
    case 330:
        marks_ |= kDxfMarkReactors;
        return 0;
    case 360:
        marks_ |= kDxfMarkExtensionDictionary;
        return 0;
    default:
        return 0;
    }
}

int DxfEntity::ShouldWriteRecord(int groupCode) {
    if (groupCode == 5 || groupCode == 6)
        return 0;
    if (groupCode == 100)
        return SubclassMarkersInPlace() ? 1 : 0;
    return groupCode == 330 || groupCode == 360 ? 0 : 1;
}

int DxfEntity::GetRecord(int groupCode, DxfValue& value, int index) {
    if (index == 0) {
        if (double* field = DoubleField(groupCode)) {
            value.d = *field;
            return 1;
        }
        if (std::int16_t* field = Int16Field(groupCode)) {
            value.i16 = *field;
            return 1;
        }
        if (groupCode == 8) {
            value.string = layer_->name;
            return 1;
        }
        if (groupCode == 62) {
            value.i16 = colour_;
            return 1;
        }
    }
    return DxfRecordSet::GetRecord(groupCode, value, index);
}

int DxfEntity::WriteBracket(DxfOutput& output, const char* name, int code) {
    if (!output.WriteStringGroup(102, name))
        return 0;
    // Every kept pointer goes inside the bracket; writing only the first lost the others on the next save.
    DxfValue value;
    for (int i = 0; DxfRecord* record = FindRecord(code, i); ++i) {
        record->GetValue(value);
        if (!output.WriteStringGroup(code, value.string))
            return 0;
    }
    return output.WriteStringGroup(102, "}");
}

int DxfEntity::WriteHeader(DxfOutput& output) {
    if (!output.WriteStringGroup(0, GetEntityName()))
        return 0;
    DxfValue value;
    if ((marks_ & kDxfMarkHandle) && GetRecord(5, value) && !output.WriteStringGroup(5, value.string))
        return 0;
    if ((marks_ & kDxfMarkReactors) && !WriteBracket(output, "{ACAD_REACTORS", 330))
        return 0;
    if ((marks_ & kDxfMarkExtensionDictionary) && !WriteBracket(output, "{ACAD_XDICTIONARY", 360))
        return 0;
    if ((marks_ & kDxfMarkSubclass) && !output.WriteStringGroup(100, "AcDbEntity"))
        return 0;
    if ((marks_ & kDxfMarkPaperSpace) && !output.WriteIntGroup(67, paperSpace_))
        return 0;
    if (!output.WriteStringGroup(8, layer_->name))
        return 0;
    if ((marks_ & kDxfMarkLinetype) && DxfRecordSet::GetRecord(6, value) && !output.WriteStringGroup(6, value.string))
        return 0;
    if (colour_ != 256 && !output.WriteIntGroup(62, colour_))
        return 0;
    if ((marks_ & kDxfMarkSubclass) && !SubclassMarkersInPlace()) {
        for (int i = 0; DxfRecord* record = FindRecord(100, i); ++i)
            if (!record->Write(output))
                return 0;
    }
    return 1;
}

int DxfEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WriteRecords(output) ? 1 : 0;
}

double* DxfExtrudedEntity::DoubleField(int groupCode) {
    if (groupCode == 39)
        return &thickness_;
    if (groupCode == 210)
        return &extrusion_.x;
    if (groupCode == 220)
        return &extrusion_.y;
    if (groupCode == 230)
        return &extrusion_.z;
    return nullptr;
}

int DxfExtrudedEntity::WriteExtrusion(DxfOutput& output) {
    if (thickness_ != 0)
        output.WriteDoubleGroup(39, thickness_);
    if (!(extrusion_ == DxfVector3{0, 0, 1})) {
        output.WriteDoubleGroup(210, extrusion_.x);
        output.WriteDoubleGroup(220, extrusion_.y);
        output.WriteDoubleGroup(230, extrusion_.z);
    }
    return 1;
}
