// The base of the sections of a drawing; each keeps the pool of its model for its contents.
#pragma once

#include "app/storage/dxf/dxf_object.h"

class DxfInput;
class DxfOutput;

class DxfSection : public DxfObject {
public:
    explicit DxfSection(DxfMemoryPool* pool) : pool_(pool) {}
    bool IsOfType(int type) const override { return type == kDxfSectionType || DxfObject::IsOfType(type); }
    virtual const char* GetName() const = 0;
    // Reads the section after its name up to and including its ENDSEC; 1 or 0.
    virtual int Read(DxfInput& input) = 0;
    // Writes the name group, the contents and the ENDSEC (the "SECTION" group before is the model's).
    virtual int Write(DxfOutput& output) = 0;
    DxfMemoryPool* GetMemoryPool() const { return pool_; }

private:
    DxfMemoryPool* pool_;
};
