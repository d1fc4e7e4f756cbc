// What the point register and the find results ask of the job document: its units, the current
// position, its search result, and forgetting the previous target once feature numbers shift.
#pragma once

#include "app/forms/point_values.h"

class SearchResult;

class PointsDocument {
public:
    virtual ~PointsDocument() = default;
    virtual const JobUnits& Units() = 0;
    // The current position in job coordinates; false when there is none.
    virtual bool GetCurrentPosition(double& x, double& y, double& z) = 0;
    virtual SearchResult& GetSearchResult() = 0;
    // A feature was deleted from the job: the remembered target feature no longer names it.
    virtual void ForgetPreviousTarget() = 0;
};
