// What the calibration forms read of the job document: the receiver's fix, the display-unit and
// job-unit conversions, the unit's short name and the job map. The document implements it.
#pragma once

#include "app/receiver/gps_records.h"

#include <string>

class Map;

class CalibrationDocument {
public:
    virtual ~CalibrationDocument() = default;
    // The current position in job coordinates with the receiver's record; false without a fix
    // (x, y, z then hold the last job coordinates).
    virtual bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) = 0;
    virtual double MetresToDistUnits(double metres) = 0;
    virtual double DistUnitsToMetres(double value) = 0;
    // Job linear units of a length in metres.
    virtual double MetresToLinearUnit(double metres) = 0;
    virtual std::wstring ShortUnitLabel() = 0;
    virtual Map* JobMap() = 0;
};
