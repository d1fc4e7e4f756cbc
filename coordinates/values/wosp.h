// The value library WOSP: coordinate points, envelopes and small matrices.
#pragma once

#include "coordinates/values/coordinate_point.h"
#include "coordinates/values/envelope.h"
#include "coordinates/values/matrix.h"
