// Run-time class records of the library's object families (projections, steps), in the manner of
// the framework's dynamic creation: each class names itself, gives its size and a create function,
// and links to its base class's record, so a caller can create an object by record and ask whether
// an object is of a kind.
//
// A class joins with KRAV_DECLARE_DYNCREATE(Class) in its body and
// KRAV_IMPLEMENT_DYNCREATE(Class, Base) in its source; Base is CKRAVObject for a root.
#pragma once

#include "krav_export.h"

class CKRAVObject;

struct KRAV_API CKRAVRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned int m_wSchema; // 0xFFFF: not serialisable
    CKRAVObject* (*m_pfnCreateObject)();
    const CKRAVRuntimeClass* m_pBaseClass;

    // A new default-constructed object of the class; null for an abstract class.
    CKRAVObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // True when this record is base or a class derived from it.
    bool IsDerivedFrom(const CKRAVRuntimeClass* base) const;
};

// The root of the library's object families: a virtual destructor and the run-time class.
class KRAV_API CKRAVObject {
public:
    virtual const CKRAVRuntimeClass* GetRuntimeClass() const;
    virtual ~CKRAVObject() {}
    bool IsKindOf(const CKRAVRuntimeClass* kind) const { return GetRuntimeClass()->IsDerivedFrom(kind); }

    static const CKRAVRuntimeClass classCKRAVObject;
};

#define KRAV_RUNTIME_CLASS(name) (&name::class##name)

#define KRAV_DECLARE_DYNAMIC(name)                                                                                     \
public:                                                                                                                \
    static const CKRAVRuntimeClass class##name;                                                                        \
    const CKRAVRuntimeClass* GetRuntimeClass() const override;

#define KRAV_DECLARE_DYNCREATE(name)                                                                                   \
    KRAV_DECLARE_DYNAMIC(name)                                                                                         \
    static CKRAVObject* CreateObject();

#define KRAV_IMPLEMENT_RUNTIME(name, base, create)                                                                     \
    const CKRAVRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), 0xFFFF, create,                \
                                                 KRAV_RUNTIME_CLASS(base)};                                            \
    const CKRAVRuntimeClass* name::GetRuntimeClass() const {                                                           \
        return KRAV_RUNTIME_CLASS(name);                                                                               \
    }

#define KRAV_IMPLEMENT_DYNAMIC(name, base) KRAV_IMPLEMENT_RUNTIME(name, base, nullptr)

#define KRAV_IMPLEMENT_DYNCREATE(name, base)                                                                           \
    CKRAVObject* name::CreateObject() {                                                                                \
        return new name;                                                                                               \
    }                                                                                                                  \
    KRAV_IMPLEMENT_RUNTIME(name, base, name::CreateObject)
