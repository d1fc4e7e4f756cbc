// The horizontal datum a coordinate system stands on, through a fitted system's base.
#pragma once

class CS_CoordinateSystem;
class CS_HorizontalDatum;

// The datum of a geographic, projected or geocentric system, or of a fitted system's base; none for
// other kinds and for no system.
const CS_HorizontalDatum* HorizontalDatumOf(const CS_CoordinateSystem* horizontal);
