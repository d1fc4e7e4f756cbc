/*
 * Supplies the root class record and the walk along base-class links that answers whether one
 * class derives from another.
 */
#include "coordinates/transform/engine/runtime_class.h"

// The null base link ends each walk; the null create function makes CreateObject return null.
const CKRAVRuntimeClass CKRAVObject::classCKRAVObject = {"CKRAVObject", static_cast<int>(sizeof(CKRAVObject)), 0xFFFF,
                                                         nullptr, nullptr};

const CKRAVRuntimeClass* CKRAVObject::GetRuntimeClass() const {
    return &classCKRAVObject;
}

// Compares record addresses, not names; a null base gives false.
bool CKRAVRuntimeClass::IsDerivedFrom(const CKRAVRuntimeClass* base) const {
    for (const CKRAVRuntimeClass* record = this; record != nullptr; record = record->m_pBaseClass)
        if (record == base)
            return true;
    return false;
}
