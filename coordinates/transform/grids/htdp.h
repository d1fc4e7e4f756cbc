// The time-dependent positioning model for two epochs: moves NAD83_CORS96 geocentric positions
// between the source and the target epoch with the velocity model.
//
// The model tables are not in the library yet: Initialize answers 0 for two different epochs, so
// every epoch step that needs the model fails to set up and its datum falls back to seven
// parameters, flagged by intermediate result 21.
#pragma once

#include "krav_export.h"

class KRAV_API CKRAVHtdp {
public:
    CKRAVHtdp(double sourceEpoch, double targetEpoch) : m_sourceEpoch(sourceEpoch), m_targetEpoch(targetEpoch) {}
    CKRAVHtdp(const CKRAVHtdp&) = default;
    CKRAVHtdp& operator=(const CKRAVHtdp&) = default;
    ~CKRAVHtdp() {}

    // 1 when the model is ready for the two epochs.
    int Initialize();
    // Moves (x, y, z) from the source epoch to the target epoch; 0 when the model cannot.
    int TransInto(double x, double y, double z, double& ox, double& oy, double& oz) const;
    // Moves from the target epoch back to the source epoch; 0 when the model cannot.
    int TransFrom(double x, double y, double z, double& ox, double& oy, double& oz) const;

    double m_sourceEpoch;
    double m_targetEpoch;
    long m_sourceDay = 0;
    long m_targetDay = 0;
};
