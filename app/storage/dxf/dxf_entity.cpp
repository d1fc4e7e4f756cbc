/*
 * Carries the common part of each entity through reading, lookup and writing. Read puts a state
 * for the current thread in place, and HandleRecord sorts the incoming groups into own fields,
 * common members, collected texts or, by answering 0, the record set. Layer and texts are settled
 * only after the groups have been read. WriteHeader then writes the common groups in a fixed
 * order, guided by the marks, and ShouldWriteRecord keeps the records from repeating them.
 */
#include "app/storage/dxf/dxf_entity.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstdio>
#include <cstring>

namespace {

// Longer layer names are cut to this many bytes.
constexpr int kLayerNameLength = 1024;

// The entity read on this thread: its input, the layer name met so far and the texts it keeps.
struct EntityReadState {
    DxfInput* input;
    DxfEntity* entity;
    // Points at the stack buffer of the running Read, so it is valid only until that call returns.
    char* layerName;
    bool haveLayerName;
    DxfKeptTexts::Builder texts;
};
// Null outside a read; during nested reads it points at the innermost one.
thread_local EntityReadState* t_readState = nullptr;

} // namespace

int DxfEntity::WriteLayerGroup(DxfOutput& output) const {
    // Names travel exactly, blanks and all; only no name at all is the default layer.
    const char* name = layer_->name;
    return output.WriteStringGroup(8, *name == '\0' ? DxfDefaultLayer()->name : name);
}

// With base 10, code 20 gives y and code 30 gives z, while code 11 gives null. Returning the
// address lets one mapping serve both reading and setting.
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
    // The outputs are reset even though there is no geometry, so a caller that reuses its arrays
    // does not see the previous entity's points.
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
    EntityReadState state{&input, this, layerName, false, {}};
    // An entity may be read while another one's read is running; the outer state is put back
    // afterwards so that its layer name and texts go on collecting.
    EntityReadState* outer = t_readState;
    t_readState = &state;
    marks_ |= kDxfMarkReading;
    int result = DxfRecordSet::Read(input);
    marks_ &= static_cast<std::uint16_t>(~kDxfMarkReading);
    t_readState = outer;
    // The texts reach the entity in one step after the groups, so a failed read leaves the kept
    // texts as they were.
    if (result && !keptTexts_.Assign(state.texts, input.GetMemoryPool()))
        result = 0; // memory ran out
    if (result) {
        DxfModel* model = input.GetModel();
        // Without a group 8, or without a model, the null layer makes SetLayer choose the default
        // layer.
        DxfLayerDef* layer = state.haveLayerName && model != nullptr ? model->AddLayer(layerName, 7, 0) : nullptr;
        SetLayer(layer);
    }
    return result;
}

int DxfEntity::HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool*) {
    // Own fields come before the common codes, so a derived class that claims a code here takes it
    // away from the switch below.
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
        // Outside a read the group is accepted but changes nothing; SetLayer is the way to change
        // the layer then. Within a read the last group 8 wins.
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
        // This marker is remembered by the mark alone, as WriteHeader writes it itself; keeping
        // the text too would write it twice.
        if (std::strcmp(value.string, "AcDbEntity") == 0)
            return 1;
        // Where markers stay in place the answer is 0, which leaves them to the records and so in
        // file order.
        return KeepsText(100) && CollectText(groupCode, value) ? 1 : 0;
    case 102:
        // The brackets are swallowed because WriteBracket makes new ones around the pointers.
        return 1;
    case 5:
        // The mark is set even when the text is not collected: outside a read the answer 0 leaves
        // the handle to the records, where KeptText looks as well.
        marks_ |= kDxfMarkHandle;
        return CollectText(groupCode, value) ? 1 : 0;
    case 6:
        marks_ |= kDxfMarkLinetype;
        return CollectText(groupCode, value) ? 1 : 0;
    case 330:
        marks_ |= kDxfMarkReactors;
        return CollectText(groupCode, value) ? 1 : 0;
    case 360:
        marks_ |= kDxfMarkExtensionDictionary;
        return CollectText(groupCode, value) ? 1 : 0;
    default:
        return 0;
    }
}

bool DxfEntity::KeepsText(int groupCode) const {
    switch (groupCode) {
    case 5:
    case 6:
    case 330:
    case 360:
        return true;
    case 100:
        return !SubclassMarkersInPlace();
    default:
        return false;
    }
}

bool DxfEntity::CollectText(int groupCode, const DxfValue& value) {
    // The entity check keeps a group handed to some other entity during this read out of the wrong
    // builder.
    if (!(marks_ & kDxfMarkReading) || t_readState == nullptr || t_readState->entity != this)
        return false;
    t_readState->texts.Append(groupCode, value.string != nullptr ? value.string : "");
    return true;
}

const char* DxfEntity::KeptText(int groupCode, int index) const {
    if (const char* text = keptTexts_.Find(groupCode, index))
        return text;
    // Records count on after the kept texts: with two kept 330 groups, index 3 is the second 330
    // record.
    DxfRecord* record = FindRecord(groupCode, index - keptTexts_.Count(groupCode));
    if (record == nullptr)
        return nullptr;
    DxfValue value;
    record->GetValue(value);
    return value.string;
}

// The answer 1 means that the code is one kept here, not that the text was stored; 0 leaves the
// group to the caller.
int DxfEntity::SetKeptGroup(int groupCode, const DxfValue& value, int index) {
    if (!KeepsText(groupCode))
        return 0;
    int kept = keptTexts_.Count(groupCode);
    // The same numbering as in KeptText: with one kept text, index 1 changes the first record of
    // that code, and only when there is no such record does the text go to keptTexts_.
    if (index >= kept) {
        if (DxfRecord* record = FindRecord(groupCode, index - kept)) {
            record->SetValue(value, nullptr);
            return 1;
        }
    }
    // Like the value of a record that SetRecord changes, the text goes onto the heap.
    if (!keptTexts_.Set(groupCode, value.string, index, nullptr))
        std::fprintf(stderr, "Could not create record for group code: %d\n", groupCode);
    return 1;
}

int DxfEntity::WriteKeptTexts(DxfOutput& output, int code) const {
    // The pointer returned last serves as the cursor for the next text, and null starts from the
    // beginning.
    for (const char* text = keptTexts_.Next(code, nullptr); text != nullptr; text = keptTexts_.Next(code, text))
        if (!output.WriteStringGroup(code, text))
            return 0;
    for (int i = 0; i < GetRecordCount(); ++i) {
        DxfRecord* record = GetRecordAt(i);
        if (record->GetGroupCode() == code && !record->Write(output))
            return 0;
    }
    return 1;
}

int DxfEntity::ShouldWriteRecord(int groupCode) {
    // WriteHeader writes these codes, including those held as records, so writing them among the
    // records would double them.
    if (groupCode == 5 || groupCode == 6)
        return 0;
    if (groupCode == 100)
        return SubclassMarkersInPlace() ? 1 : 0;
    return groupCode == 330 || groupCode == 360 ? 0 : 1;
}

int DxfEntity::GetRecord(int groupCode, DxfValue& value, int index) {
    // Fields exist once, so a higher index goes past them to the kept texts and the records.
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
    if (KeepsText(groupCode)) {
        const char* text = KeptText(groupCode, index);
        if (text == nullptr)
            return 0;
        value.string = text;
        return 1;
    }
    return DxfRecordSet::GetRecord(groupCode, value, index);
}

int DxfEntity::WriteBracket(DxfOutput& output, const char* name, int code) {
    if (!output.WriteStringGroup(102, name))
        return 0;
    // Every kept pointer goes inside the bracket; writing only the first lost the others on the next save.
    return WriteKeptTexts(output, code) && output.WriteStringGroup(102, "}");
}

int DxfEntity::WriteHeader(DxfOutput& output) {
    if (!output.WriteStringGroup(0, GetEntityName()))
        return 0;
    // Both the mark and a text are needed: a mark set from outside without a handle writes
    // nothing.
    const char* handle = (marks_ & kDxfMarkHandle) ? KeptText(5, 0) : nullptr;
    if (handle != nullptr && !output.WriteStringGroup(5, handle))
        return 0;
    if ((marks_ & kDxfMarkReactors) && !WriteBracket(output, "{ACAD_REACTORS", 330))
        return 0;
    if ((marks_ & kDxfMarkExtensionDictionary) && !WriteBracket(output, "{ACAD_XDICTIONARY", 360))
        return 0;
    if ((marks_ & kDxfMarkSubclass) && !output.WriteStringGroup(100, "AcDbEntity"))
        return 0;
    if ((marks_ & kDxfMarkPaperSpace) && !output.WriteIntGroup(67, paperSpace_))
        return 0;
    if (!WriteLayerGroup(output))
        return 0;
    const char* linetype = (marks_ & kDxfMarkLinetype) ? KeptText(6, 0) : nullptr;
    if (linetype != nullptr && !output.WriteStringGroup(6, linetype))
        return 0;
    // 256 is the initial colour, so leaving it out reads back the same.
    if (colour_ != 256 && !output.WriteIntGroup(62, colour_))
        return 0;
    // Kept markers must follow the whole common part, since each opens the groups of its subclass
    // that WriteRecords or the derived class writes next.
    if ((marks_ & kDxfMarkSubclass) && !SubclassMarkersInPlace())
        return WriteKeptTexts(output, 100);
    return 1;
}

int DxfEntity::Write(DxfOutput& output) {
    return WriteHeader(output) && WriteRecords(output) ? 1 : 0;
}

// This override does not ask the base, whose answer is null; a further derived class with fields
// of its own has to call this one to keep 39 and 210 to 230 working.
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
    // The three components go out together even when one differs: (0, 0, -1) writes 0, 0 and -1.
    // The omitted values equal the members' initial ones, so they read back unchanged.
    if (!(extrusion_ == DxfVector3{0, 0, 1})) {
        output.WriteDoubleGroup(210, extrusion_.x);
        output.WriteDoubleGroup(220, extrusion_.y);
        output.WriteDoubleGroup(230, extrusion_.z);
    }
    return 1;
}
