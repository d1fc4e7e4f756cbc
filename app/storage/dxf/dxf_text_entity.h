// TEXT: one line of text with its placement; keeps a derived width for its outline.
#pragma once

#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_string.h"

class DxfTextEntity : public DxfExtrudedEntity {
public:
    int TypeId() const override { return kDxfTextEntityType; }
    const char* GetEntityName() const override { return "TEXT"; }
    int GetRecord(int groupCode, DxfValue& value, int index = 0) override;
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int Write(DxfOutput& output) override;
    DxfGeometryKind ExtractGeometry(DxfArray<DxfVector3>& points, DxfArray<std::int32_t>& indices,
                                    DxfVector3& extrusion, double& thickness) override;

    // Sets the text (a heap copy) and derives the width again.
    void SetText(const char* text);
    const char* GetText() const { return text_.Get(); }
    double GetWidth() const { return width_; }

    DxfVector3 firstPoint, secondPoint;
    bool secondPointGiven = false;
    double height = 0;
    double rotation = 0;
    std::int16_t horizontalJustification = 0;
    std::int16_t verticalJustification = 0;

protected:
    double* DoubleField(int groupCode) override;
    std::int16_t* Int16Field(int groupCode) override;

private:
    void SetTextCopy(const char* text, DxfMemoryPool* pool);
    // Character count x height x 0.82, times the width factor when there is one.
    void DeriveWidth();

    DxfString text_;
    double widthFactor_ = 0;
    double width_ = 0;
};
