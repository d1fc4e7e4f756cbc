// SPLINE: knots, weights, control points and fit points, each list sized by its count group.
#pragma once

#include "app/storage/dxf/dxf_entity.h"

class DxfSplineEntity : public DxfEntity {
public:
    int TypeId() const override { return kDxfSplineEntityType; }
    const char* GetEntityName() const override { return "SPLINE"; }
    int GetRecord(int groupCode, DxfValue& value, int index = 0) override;
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int Write(DxfOutput& output) override;

    std::int16_t flags = 8;
    std::int16_t degree = 3;
    std::int16_t knotCount = 0;
    std::int16_t controlCount = 0;
    std::int16_t fitCount = 0;
    double knotTolerance = 1e-7;
    double controlTolerance = 1e-7;
    double fitTolerance = 1e-7;
    DxfArray<double> knots;
    DxfArray<double> weights;
    DxfArray<DxfVector3> controlPoints;
    DxfArray<DxfVector3> fitPoints;

protected:
    double* DoubleField(int groupCode) override;
    std::int16_t* Int16Field(int groupCode) override;

private:
    // Sizes a list for its count at its first value; false for a value beyond the count.
    template <typename T>
    static bool Prepare(DxfArray<T>& list, std::int16_t& count, bool& ready, int index, const T& initial);

    bool knotsReady_ = false, weightsReady_ = false, controlReady_ = false, fitReady_ = false;
    int knotIndex_ = 0, weightIndex_ = 0, controlIndex_ = 0, fitIndex_ = 0;
};
