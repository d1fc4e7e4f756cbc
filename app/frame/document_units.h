// The job document as the go-to and point forms see it: its display unit over the job system's
// linear unit, and for the point register its position, its search result and its selection.
#pragma once

#include "app/forms/points_document.h"

class CKVBDoc;

class DocumentUnits : public JobUnits {
public:
    explicit DocumentUnits(CKVBDoc& document) : document_(document) {}
    double DistUnitsToMetres(double value) const override;
    double MetresToDistUnits(double metres) const override;
    double MetresToLinearUnit(double metres) const override;
    std::wstring ShortDistUnitName() const override;

private:
    CKVBDoc& document_;
};

class DocumentPoints : public PointsDocument {
public:
    explicit DocumentPoints(CKVBDoc& document) : document_(document), units_(document) {}
    const JobUnits& Units() override { return units_; }
    bool GetCurrentPosition(double& x, double& y, double& z) override;
    SearchResult& GetSearchResult() override;
    void ForgetPreviousTarget() override;

private:
    CKVBDoc& document_;
    DocumentUnits units_;
};
