// One position in the coordinate system of a layer (the map's system).
#pragma once

struct MapPoint {
    double x = 0; // easting or longitude
    double y = 0; // northing or latitude
    double z = 0; // height
};
