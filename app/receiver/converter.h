// Converters: positions converted one at a time from one coordinate system to another, both given
// as WKT. A converter is built for one pair of systems, owns the factory that parsed them and the
// transformation runtimes started on them, and is used by one owner from one thread at a time
// (the OpenStreetMap loader or the user-interface thread); it shares no lock with the job
// coordinate system. Converters on different threads, and a converter beside the position thread,
// are safe: each runtime call holds the transformation library's lock, and the parse holds the
// object library's lock with its projection-file switch.
//
// On a WGS 84 side and on a geographic side x is the longitude and y the latitude, in degrees
// whatever unit the system declares; z is the height. Projected sides are in the system's units.
//
//   CreateConverter(source, target):
//     FromWgs    source is WGS 84
//     ToWgs      target is WGS 84
//     ThroughWgs otherwise: source -> WGS 84 -> target
//   null for two equal systems or a text that does not parse (nothing to convert).
#pragma once

#include <string>

class CKRAVCoordinateSystem;
class CS_CoordinateSystem;
class CTULMCoordinateSystemFactory;

class Converter {
public:
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    virtual ~Converter() = default;

    // When the library cannot convert (a runtime whose start failed) the outputs are NaN, so that
    // no position passes as converted.
    virtual void Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) = 0;
};

// From WGS 84 (longitude, latitude in degrees, height) into the target system.
class FromWgs : public Converter {
public:
    // Takes the factory; starts a runtime on the target.
    FromWgs(CTULMCoordinateSystemFactory* factory, const CS_CoordinateSystem* target);
    ~FromWgs() override;
    void Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) override;

private:
    CTULMCoordinateSystemFactory* m_factory;
    const CS_CoordinateSystem* m_target;
    CKRAVCoordinateSystem* m_runtime;
};

// From the source system into WGS 84 (longitude, latitude in degrees, height).
class ToWgs : public Converter {
public:
    ToWgs(CTULMCoordinateSystemFactory* factory, const CS_CoordinateSystem* source);
    ~ToWgs() override;
    void Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) override;

private:
    CTULMCoordinateSystemFactory* m_factory;
    const CS_CoordinateSystem* m_source;
    CKRAVCoordinateSystem* m_runtime;
};

// From the source system through WGS 84 into the target system.
class ThroughWgs : public Converter {
public:
    ThroughWgs(CTULMCoordinateSystemFactory* factory, const CS_CoordinateSystem* source,
               const CS_CoordinateSystem* target);
    ~ThroughWgs() override;
    void Convert(double x, double y, double z, double& xOut, double& yOut, double& zOut) override;

private:
    CTULMCoordinateSystemFactory* m_factory;
    const CS_CoordinateSystem* m_source;
    const CS_CoordinateSystem* m_target;
    CKRAVCoordinateSystem* m_sourceRuntime;
    CKRAVCoordinateSystem* m_targetRuntime;
};

// The converter for a pair of systems given as WKT, owned by the caller; null when the two are the
// same system or either text does not parse.
Converter* CreateConverter(const std::wstring& sourceWkt, const std::wstring& targetWkt);

// True when the runtime has no horizontal system or a geographic one.
bool IsGeographicRuntime(const CKRAVCoordinateSystem& runtime);
// True when its horizontal system is geographic with radians (within 1e-16) as angular unit.
bool IsRadianRuntime(const CKRAVCoordinateSystem& runtime);
