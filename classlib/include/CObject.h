// CObject and run-time class information.
//
// Every class that declares DECLARE_DYNAMIC (or DECLARE_DYNCREATE) has one CRuntimeClass
// record, exported with the class, so a class test works across every module of the process.
// The base class is reached through a function rather than a pointer so that the records
// are constant data and need no start-up order between DLLs.
#pragma once

#include "ClassLibApi.h"

class CObject;

struct CLASSLIB_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();          // NULL unless the class is DYNCREATE
    CRuntimeClass* (*m_pfnGetBaseClass)();     // NULL for CObject

    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    // A new object of the class, or NULL when the class cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                          \
public:                                                      \
    static const CRuntimeClass class##class_name;            \
    static CRuntimeClass* GetThisClass() { return RUNTIME_CLASS(class_name); } \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                        \
    DECLARE_DYNAMIC(class_name)                              \
    static CObject* CreateObject();

#define CLASSLIB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)        \
    const CRuntimeClass class_name::class##class_name = {                            \
        #class_name, static_cast<int>(sizeof(class_name)), pfnNew,                   \
        []() -> CRuntimeClass* { return RUNTIME_CLASS(base_class_name); }};          \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    CLASSLIB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                \
    CObject* class_name::CreateObject() { return new class_name; }     \
    CLASSLIB_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

class CLASSLIB_API CObject {
public:
    static const CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() {}

private:
    // Objects are not copied through the base; derived classes that copy say so.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// The object as a pointer to the class, or NULL when it is not of that class.
#define DYNAMIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(ClassLibDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

CLASSLIB_API CObject* ClassLibDynamicDownCast(const CRuntimeClass* pClass, const CObject* pObject);

// An index or position outside a collection: the caller's fault, which would otherwise
// corrupt memory. Stops the process at once.
[[noreturn]] CLASSLIB_API void ClassLibIndexFault();
