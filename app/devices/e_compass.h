// The e-compass: the heading source that the position processing reads every epoch. The sensor
// thread that computes the heading lives behind GetHeading; until it runs there is no heading.
#pragma once

class ECompass {
public:
    virtual ~ECompass() = default;
    // The latest heading in degrees, [0, 360); 0 when the sensor is absent or the compass is not
    // running.
    virtual double GetHeading() { return 0.0; }
};
