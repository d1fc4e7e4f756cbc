/*
 * Reads, looks up and writes a spline whose four lists are filled one group at a time. The count
 * groups must arrive before the values: the first value of a list fixes its length through
 * Prepare, and a separate index per list then tracks the next free place. Single-valued groups go
 * through the field lookups or the base class, while Write puts out counts first and values after
 * them, in the order reading needs.
 */
#include "app/storage/dxf/dxf_spline_entity.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_output.h"

#include <algorithm>

namespace {

// A count read from a file cannot exceed what the file holds.
std::int16_t Bounded(std::int16_t count) {
    // A negative count becomes zero. While a file is being read, a count is also capped by the
    // file's size, since each value takes at least one byte; otherwise it stands as given.
    if (count < 0)
        return 0;
    if (DxfInput* input = DxfEntity::ReadingInput())
        return static_cast<std::int16_t>(std::min<std::int32_t>(count, input->GetFileSize()));
    return count;
}

template <typename T> void Size(DxfArray<T>& list, int count, const T& initial) {
    // Reset is asked for at least one element even when the count is zero.
    list.Reset(std::max(count, 1));
    for (int i = 0; i < count; ++i)
        list[i] = initial;
}

} // namespace

double* DxfSplineEntity::DoubleField(int code) {
    switch (code) {
    case 42:
        return &knotTolerance;
    case 43:
        return &controlTolerance;
    case 44:
        return &fitTolerance;
    default:
        return nullptr;
    }
}

std::int16_t* DxfSplineEntity::Int16Field(int code) {
    switch (code) {
    case 70:
        return &flags;
    case 71:
        return &degree;
    case 72:
        return &knotCount;
    case 73:
        return &controlCount;
    case 74:
        return &fitCount;
    default:
        return nullptr;
    }
}

template <typename T>
bool DxfSplineEntity::Prepare(DxfArray<T>& list, std::int16_t& count, bool& ready, int index, const T& initial) {
    // Runs once per list. The bounded count is stored back in the entity, and a count group that
    // arrives later no longer resizes the list.
    if (!ready) {
        count = Bounded(count);
        Size(list, count, initial);
        ready = true;
    }
    return index < list.Count();
}

int DxfSplineEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    switch (code) {
    case 40:
        if (Prepare(knots, knotCount, knotsReady_, knotIndex_, 0.0))
            knots[knotIndex_++] = value.d;
        // Also returned for a value beyond the count, which is dropped here and not passed to the
        // base class.
        return 1;
    // Weights start at 1, the neutral value: with four control points and two weights in the file,
    // the last two points keep weight 1.
    case 41:
        // Weights follow the control-point count.
        if (Prepare(weights, controlCount, weightsReady_, weightIndex_, 1.0))
            weights[weightIndex_++] = value.d;
        return 1;
    case 10:
    case 20:
    case 30:
        if (Prepare(controlPoints, controlCount, controlReady_, controlIndex_, DxfVector3{})) {
            *DxfPointField(code, 10, controlPoints[controlIndex_]) = value.d;
            // The z group completes a point, so x and y must come before it; until then all three
            // land in the same element.
            if (code == 30)
                ++controlIndex_;
        }
        return 1;
    case 11:
    case 21:
    case 31:
        if (Prepare(fitPoints, fitCount, fitReady_, fitIndex_, DxfVector3{})) {
            *DxfPointField(code, 11, fitPoints[fitIndex_]) = value.d;
            if (code == 31)
                ++fitIndex_;
        }
        return 1;
    default:
        return DxfEntity::HandleRecord(code, value, pool);
    }
}

int DxfSplineEntity::GetRecord(int code, DxfValue& value, int index) {
    // An index outside the list gives 0, so a caller can count upwards until the values end.
    auto from = [&](const DxfArray<double>& list) {
        if (index < 0 || index >= list.Count())
            return 0;
        value.d = list.Get(index);
        return 1;
    };
    auto coordinate = [&](const DxfArray<DxfVector3>& list, int base) {
        if (index < 0 || index >= list.Count())
            return 0;
        DxfVector3 point = list.Get(index);
        value.d = *DxfPointField(code, base, point);
        return 1;
    };
    switch (code) {
    case 40:
        return from(knots);
    case 41:
        return from(weights);
    case 10:
    case 20:
    case 30:
        return coordinate(controlPoints, 10);
    case 11:
    case 21:
    case 31:
        return coordinate(fitPoints, 11);
    default:
        return DxfEntity::GetRecord(code, value, index);
    }
}

int DxfSplineEntity::Write(DxfOutput& output) {
    // The counts come from the fields, not from the list lengths, so code that fills a list
    // directly must set its count too. After the first failed write, the remaining ones are
    // skipped.
    bool ok = WriteHeader(output) && WriteRecords(output) && output.WriteIntGroup(70, flags) &&
              output.WriteIntGroup(71, degree) && output.WriteIntGroup(72, knotCount) &&
              output.WriteIntGroup(73, controlCount) && output.WriteIntGroup(74, fitCount) &&
              output.WriteDoubleGroup(42, knotTolerance) && output.WriteDoubleGroup(43, controlTolerance);
    ok = ok && (fitPoints.Count() == 0 || output.WriteDoubleGroup(44, fitTolerance));
    for (double knot : knots)
        ok = ok && output.WriteDoubleGroup(40, knot);
    // One weight other than 1 makes all of them go out, because readers match weights to control
    // points by position: 1, 1, 2 gives three groups, while 1, 1, 1 gives none.
    bool weighted = std::any_of(weights.begin(), weights.end(), [](double w) { return w != 1; });
    for (double weight : weights)
        ok = ok && (!weighted || output.WriteDoubleGroup(41, weight));
    auto writePoints = [&](const DxfArray<DxfVector3>& list, int base) {
        for (const DxfVector3& p : list)
            ok = ok && output.WriteDoubleGroup(base, p.x) && output.WriteDoubleGroup(base + 10, p.y) &&
                 output.WriteDoubleGroup(base + 20, p.z);
    };
    writePoints(controlPoints, 10);
    writePoints(fitPoints, 11);
    return ok ? 1 : 0;
}
