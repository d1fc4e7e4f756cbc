/*
 * Supplies the exported constructors, copy constructors and assignment operators of the five
 * abstract transformation interfaces. The bodies are empty because the interfaces declare no data
 * members: constructing one only sets its virtual table pointer, which the constructor of a
 * derived class then replaces with its own.
 */
#include "coordinates/transform/engine/ct_interfaces.h"

// Defined here so that the library exports them; the interfaces hold nothing but their tables.

CT_MathTransform::CT_MathTransform() {}
// The parameter is unnamed because there is nothing to read from it; an implementing class has to
// copy its own members.
CT_MathTransform::CT_MathTransform(const CT_MathTransform&) {}
// Assignment leaves the table pointer alone, so an object keeps its own implementation even when
// assigned from a different one through this interface.
CT_MathTransform& CT_MathTransform::operator=(const CT_MathTransform&) {
    return *this;
}

CT_CoordinateTransformation::CT_CoordinateTransformation() {}
CT_CoordinateTransformation::CT_CoordinateTransformation(const CT_CoordinateTransformation&) {}
CT_CoordinateTransformation& CT_CoordinateTransformation::operator=(const CT_CoordinateTransformation&) {
    return *this;
}

CT_CoordinateTransformationAuthorityFactory::CT_CoordinateTransformationAuthorityFactory() {}
CT_CoordinateTransformationAuthorityFactory::CT_CoordinateTransformationAuthorityFactory(
    const CT_CoordinateTransformationAuthorityFactory&) {}
CT_CoordinateTransformationAuthorityFactory&
CT_CoordinateTransformationAuthorityFactory::operator=(const CT_CoordinateTransformationAuthorityFactory&) {
    return *this;
}

CT_CoordinateTransformationFactory::CT_CoordinateTransformationFactory() {}
CT_CoordinateTransformationFactory::CT_CoordinateTransformationFactory(const CT_CoordinateTransformationFactory&) {}
CT_CoordinateTransformationFactory&
CT_CoordinateTransformationFactory::operator=(const CT_CoordinateTransformationFactory&) {
    return *this;
}

CT_MathTransformFactory::CT_MathTransformFactory() {}
CT_MathTransformFactory::CT_MathTransformFactory(const CT_MathTransformFactory&) {}
CT_MathTransformFactory& CT_MathTransformFactory::operator=(const CT_MathTransformFactory&) {
    return *this;
}
