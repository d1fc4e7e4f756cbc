// The abstract interfaces of the OGC coordinate transformation services, exported for callers that
// program against the standard's names. Every operation is pure and in the standard's order; no class
// of this library implements them (CKRAVCoordinateTransformation is the library's own transformation
// and does not derive from them).
//
// Strings are wide, results of 1 mean success and 0 failure, ordinates travel as arrays of doubles
// with the source or target dimension per point. Objects handed out by a factory belong to it; the
// interfaces cannot be deleted through (their destructors are protected), as with the object library.
#pragma once

#include "coordinates/values/coordinate_point.h"
#include "coordinates/values/matrix.h"
#include "krav_export.h"

class CS_CoordinateSystem;

// Where a transformation is defined over a domain (GetDomainFlags); a combination of the bits.
enum CT_DomainFlags : int {
    CT_DF_Inside = 1,
    CT_DF_Outside = 2,
    CT_DF_Discontinuous = 4,
};

// What a coordinate transformation does (GetTransformType).
enum CT_TransformType : int {
    CT_TT_Other = 0,
    CT_TT_Conversion = 1,
    CT_TT_Transformation = 2,
    CT_TT_ConversionAndTransformation = 3,
};

// One named parameter of a parameterised math transform.
struct CT_Parameter {
    const wchar_t* Name;
    double Value;
};

// A function from source ordinates to target ordinates.
class KRAV_API CT_MathTransform {
public:
    virtual const wchar_t* GetWKT() const = 0;
    virtual const wchar_t* GetXML() const = 0;
    virtual long GetDimSource() const = 0;
    virtual long GetDimTarget() const = 0;
    virtual unsigned char IsIdentity() const = 0;
    // Flags of the domain spanned by `count` points of source ordinates.
    virtual int GetDomainFlags(const double* ordinates, long count) const = 0;
    // The convex hull of the codomain of the domain given as `count` points; writes at most
    // `capacity` points and answers how many it wrote.
    virtual long GetCodomainConvexHull(const double* ordinates, long count, double* hull, long capacity) const = 0;
    virtual unsigned char Transform(const PT_CoordinatePoint& point, PT_CoordinatePoint& result) const = 0;
    virtual unsigned char TransformList(const double* ordinates, double* result, long count) const = 0;
    virtual unsigned char Derivative(const PT_CoordinatePoint& point, PT_Matrix& result) const = 0;
    virtual CT_MathTransform* Inverse() const = 0;

    // Set only the table of operations; assignment copies nothing.
    CT_MathTransform();
    CT_MathTransform(const CT_MathTransform& other);
    CT_MathTransform& operator=(const CT_MathTransform& other);

protected:
    ~CT_MathTransform() = default;
};

// A transformation between two coordinate systems, described by a math transform.
class KRAV_API CT_CoordinateTransformation {
public:
    virtual const wchar_t* GetName() const = 0;
    virtual const wchar_t* GetAuthority() const = 0;
    virtual const wchar_t* GetAuthorityCode() const = 0;
    virtual const wchar_t* GetRemarks() const = 0;
    virtual const wchar_t* GetAreaOfUse() const = 0;
    virtual CT_TransformType GetTransformType() const = 0;
    virtual const CS_CoordinateSystem* GetSourceCS() const = 0;
    virtual const CS_CoordinateSystem* GetTargetCS() const = 0;
    virtual const CT_MathTransform* GetMathTransform() const = 0;

    // Set only the table of operations; assignment copies nothing.
    CT_CoordinateTransformation();
    CT_CoordinateTransformation(const CT_CoordinateTransformation& other);
    CT_CoordinateTransformation& operator=(const CT_CoordinateTransformation& other);

protected:
    ~CT_CoordinateTransformation() = default;
};

// Transformations by the codes of an authority.
class KRAV_API CT_CoordinateTransformationAuthorityFactory {
public:
    virtual const wchar_t* GetAuthority() const = 0;
    virtual CT_CoordinateTransformation* CreateFromTransformationCode(const wchar_t* code) = 0;
    virtual CT_CoordinateTransformation* CreateFromCoordinateSystemCodes(const wchar_t* sourceCode,
                                                                         const wchar_t* targetCode) = 0;

    // Set only the table of operations; assignment copies nothing.
    CT_CoordinateTransformationAuthorityFactory();
    CT_CoordinateTransformationAuthorityFactory(const CT_CoordinateTransformationAuthorityFactory& other);
    CT_CoordinateTransformationAuthorityFactory& operator=(const CT_CoordinateTransformationAuthorityFactory& other);

protected:
    ~CT_CoordinateTransformationAuthorityFactory() = default;
};

// Transformations between two given coordinate systems.
class KRAV_API CT_CoordinateTransformationFactory {
public:
    virtual CT_CoordinateTransformation* CreateFromCoordinateSystems(const CS_CoordinateSystem* source,
                                                                     const CS_CoordinateSystem* target) = 0;

    // Set only the table of operations; assignment copies nothing.
    CT_CoordinateTransformationFactory();
    CT_CoordinateTransformationFactory(const CT_CoordinateTransformationFactory& other);
    CT_CoordinateTransformationFactory& operator=(const CT_CoordinateTransformationFactory& other);

protected:
    ~CT_CoordinateTransformationFactory() = default;
};

// Math transforms built from matrices, other transforms, parameters or text.
class KRAV_API CT_MathTransformFactory {
public:
    virtual CT_MathTransform* CreateAffineTransform(const PT_Matrix& matrix) = 0;
    virtual CT_MathTransform* CreateConcatenatedTransform(const CT_MathTransform* first,
                                                          const CT_MathTransform* second) = 0;
    virtual CT_MathTransform* CreatePassThroughTransform(long firstAffectedOrdinate,
                                                         const CT_MathTransform* subTransform) = 0;
    virtual CT_MathTransform* CreateParameterizedTransform(const wchar_t* classification,
                                                           const CT_Parameter* parameters, long count) = 0;
    virtual CT_MathTransform* CreateFromWKT(const wchar_t* wkt) = 0;
    virtual CT_MathTransform* CreateFromXML(const wchar_t* xml) = 0;
    virtual unsigned char IsParameterCodeCanonical(const wchar_t* parameterCode) = 0;
    virtual unsigned char IsMethodCodeCanonical(const wchar_t* methodCode) = 0;

    // Set only the table of operations; assignment copies nothing.
    CT_MathTransformFactory();
    CT_MathTransformFactory(const CT_MathTransformFactory& other);
    CT_MathTransformFactory& operator=(const CT_MathTransformFactory& other);

protected:
    ~CT_MathTransformFactory() = default;
};
