// Run-time class records of the named arrays, lists and maps, so that IsKindOf works on
// them in every module.
#include <cstdio>
#include <cstdlib>

#include "CArray.h"
#include "CList.h"
#include "CMap.h"

// Ends the process, so control does not return to the caller with a bad index.
void ClassLibIndexFault()
{
    std::fputs("class library: index or position outside a collection\n", stderr);
    std::abort();
}

// Each use defines the members outside the class, so a name may be expanded only once in the
// program. The record names CObject as the base.
#define CLASSLIB_NAMED_BODY(name)       \
    IMPLEMENT_DYNAMIC(name, CObject)    \
    name::name() {}                     \
    name::~name() {}
// Differs from the macro above only in the constructor, which hands nBlockSize on to the CMap
// base.
#define CLASSLIB_NAMED_MAP_BODY(name)   \
    IMPLEMENT_DYNAMIC(name, CObject)    \
    name::name(int nBlockSize) : CMap(nBlockSize) {} \
    name::~name() {}

CLASSLIB_NAMED_BODY(CByteArray)
CLASSLIB_NAMED_BODY(CWordArray)
CLASSLIB_NAMED_BODY(CDWordArray)
CLASSLIB_NAMED_BODY(CUIntArray)
CLASSLIB_NAMED_BODY(CPtrArray)
CLASSLIB_NAMED_BODY(CObArray)
CLASSLIB_NAMED_BODY(CStringArray)
CLASSLIB_NAMED_BODY(CPtrList)
CLASSLIB_NAMED_BODY(CObList)
CLASSLIB_NAMED_BODY(CStringList)
CLASSLIB_NAMED_MAP_BODY(CMapStringToPtr)
CLASSLIB_NAMED_MAP_BODY(CMapStringToOb)
CLASSLIB_NAMED_MAP_BODY(CMapStringToString)
CLASSLIB_NAMED_MAP_BODY(CMapPtrToPtr)
CLASSLIB_NAMED_MAP_BODY(CMapPtrToWord)
CLASSLIB_NAMED_MAP_BODY(CMapWordToPtr)
CLASSLIB_NAMED_MAP_BODY(CMapWordToOb)
