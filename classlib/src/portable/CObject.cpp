/*
 * Runtime type checks walk from an object's static class record up through its base records,
 * comparing addresses rather than names; the checked downcast rests on this walk and gives null
 * for a mismatch or a null object.
 */
#include "CObject.h"

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

CObject::~CObject() {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    // Null when the class record carries no creation function.
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass)
        return FALSE;
    for (const CRuntimeClass* p = this; p; p = p->GetBaseClass()) {
        if (p == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CObject* ClassLibDynamicDownCast(const CRuntimeClass* pClass, const CObject* pObject)
{
    if (pObject && pObject->IsKindOf(pClass))
        return const_cast<CObject*>(pObject);
    return nullptr;
}
