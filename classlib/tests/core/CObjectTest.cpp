/*
 * Checks run-time class information and virtual destruction for CObject and the collections built
 * on it. A small tree, with CCircle and CSquare both under CShape, is queried through IsKindOf,
 * CreateObject and DYNAMIC_DOWNCAST. Just CCircle is declared creatable, which lets the tests tell
 * the dynamic macros from the dyncreate ones. A counting destructor shows whether derived arrays
 * are fully destroyed.
 */
#include "CArray.h"
#include "CList.h"
#include "CMap.h"
#include "CObject.h"

#include <gtest/gtest.h>

namespace {

class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    // A value other than zero shows that CreateObject really ran the constructor.
    int radius = 7;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
    DECLARE_DYNAMIC(CSquare)
};
IMPLEMENT_DYNAMIC(CSquare, CShape)

// A list of tip identifiers as the data-access layer keeps them: a pointer array with a
// virtual destructor of its own.
class CIdList : public CPtrArray {
public:
    // The counter is static, so it can still be read after the objects are gone.
    ~CIdList() override { ++destroyed; }
    static int destroyed;
};
int CIdList::destroyed = 0;

TEST(RuntimeClassTest, KindOfFollowsTheClassTree)
{
    CCircle circle;
    CSquare square;
    // Covers the class itself, its ancestors, a sibling in both directions and a null class, which
    // must answer false.
    struct Case { const CObject* object; CRuntimeClass* cls; bool expected; } cases[] = {
        {&circle, RUNTIME_CLASS(CCircle), true},
        {&circle, RUNTIME_CLASS(CShape), true},
        {&circle, RUNTIME_CLASS(CObject), true},
        {&circle, RUNTIME_CLASS(CSquare), false},
        {&square, RUNTIME_CLASS(CCircle), false},
        {&square, RUNTIME_CLASS(CShape), true},
        {&circle, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.object->IsKindOf(c.cls) != FALSE) << c.object->GetRuntimeClass()->m_lpszClassName;
    EXPECT_STREQ("CCircle", circle.GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(RUNTIME_CLASS(CShape), RUNTIME_CLASS(CCircle)->GetBaseClass());
    // CObject is the root, so the walk up the base classes ends here with null.
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CObject)->GetBaseClass());
    EXPECT_EQ(static_cast<int>(sizeof(CCircle)), RUNTIME_CLASS(CCircle)->m_nObjectSize);
}

TEST(RuntimeClassTest, DynCreateMakesOnlyCreatableClasses)
{
    CObject* made = RUNTIME_CLASS(CCircle)->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
    EXPECT_EQ(7, static_cast<CCircle*>(made)->radius);
    delete made;
    // CSquare has run-time class information but no way to create objects, so the result is null.
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CSquare)->CreateObject());
}

TEST(RuntimeClassTest, DynamicDownCast)
{
    CCircle circle;
    CObject* asObject = &circle;
    EXPECT_EQ(&circle, DYNAMIC_DOWNCAST(CShape, asObject));
    // A sibling is no match, although both derive from CShape.
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CSquare, asObject));
    EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CShape, static_cast<CObject*>(nullptr)));
}

TEST(RuntimeClassTest, NamedCollectionsKnowTheirClass)
{
    CPtrArray a;
    CStringList l;
    CMapStringToPtr m;
    EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    // CObArray is a class of its own, not a base of CPtrArray.
    EXPECT_FALSE(a.IsKindOf(RUNTIME_CLASS(CObArray)));
    EXPECT_TRUE(l.IsKindOf(RUNTIME_CLASS(CStringList)));
    EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(CMapStringToPtr)));
    EXPECT_TRUE(m.IsKindOf(RUNTIME_CLASS(CObject)));
}

TEST(RuntimeClassTest, DerivedPointerArrayIsDestroyedThroughItsBase)
{
    CIdList::destroyed = 0;
    CPtrArray* p = new CIdList;
    // A made-up address that is stored but not dereferenced; the array does not own what it points
    // to.
    p->Add(reinterpret_cast<void*>(0x3000));
    delete p;
    EXPECT_EQ(1, CIdList::destroyed);
    CIdList::destroyed = 0;
    delete[] new CIdList[3];
    EXPECT_EQ(3, CIdList::destroyed);
}

}  // namespace
