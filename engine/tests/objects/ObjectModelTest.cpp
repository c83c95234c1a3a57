#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PEHandle.h"
#include "PEID.h"
#include "PERegistry.h"
#include "PERep.h"
#include "PETrace.h"

namespace {

int g_deleted = 0;
std::vector<std::string> g_destroyed;

class TestRep : public PERep {
public:
    explicit TestRep(const PEID& id) : PERep(id) {}
    ~TestRep() override { ++g_deleted; }
    PEResult Destroy() override
    {
        g_destroyed.push_back(GetID().ToString().GetString());
        return PERep::Destroy();
    }
    PEResult Ping() { return PEResult(0); }
};

class OtherRep : public PERep {
public:
    explicit OtherRep(const PEID& id) : PERep(id) {}
};

// A typed handle in the engine's pattern: resolves only to TestRep bodies.
class TestHandle : public PEHandleOf<TestRep> {
public:
    using PEHandleOf::PEHandleOf;
    PEResult Ping()
    {
        TestRep* rep = Forward("Ping");
        return rep ? rep->Ping() : PEResult(1);
    }
};

// A body whose Destroy destroys other registered bodies, as an application closes its
// paths; optionally it registers a new body meanwhile.
class CascadeRep : public TestRep {
public:
    CascadeRep(const PEID& id, std::vector<PEID> others, PEID spawn = PEID())
        : TestRep(id), m_others(std::move(others)), m_spawn(spawn) {}
    PEResult Destroy() override
    {
        for (const PEID& other : m_others)
            PEHandle(other, 0).Destroy();
        if (m_spawn.IsValid())
            TestHandle spawned(m_spawn, 1);
        return TestRep::Destroy();
    }

private:
    std::vector<PEID> m_others;
    PEID m_spawn;
};

// A body that holds the only handle to another one.
class OwnerRep : public TestRep {
public:
    OwnerRep(const PEID& id, const PEHandle& held) : TestRep(id), held(held) {}
    PEHandle held;
};

// Two levels of typed handles, as the engine's object handles and their subclasses.
class LevelRep : public PERep {
public:
    explicit LevelRep(const PEID& id) : PERep(id) {}
    PEResult Kind() { return PEResult(10); }
};
class SubLevelRep : public LevelRep {
public:
    explicit SubLevelRep(const PEID& id) : LevelRep(id) {}
    PEResult Extra() { return PEResult(20); }
};
class LevelHandle : public PEHandleOf<LevelRep> {
public:
    using PEHandleOf::PEHandleOf;
    PEResult Kind()
    {
        LevelRep* rep = Forward("Kind");
        return rep ? rep->Kind() : PEResult(1);
    }
};
class SubLevelHandle : public PEHandleOf<SubLevelRep, LevelHandle> {
public:
    using PEHandleOf::PEHandleOf;
    PEResult Extra()
    {
        SubLevelRep* rep = Forward("Extra");
        return rep ? rep->Extra() : PEResult(1);
    }
};

class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PERegistry::Clear();
        g_deleted = 0;
        g_destroyed.clear();
    }
    void TearDown() override { PERegistry::Clear(); }
};

PEID C(uint32_t v) { return MakeIDC(v, 0); }

TEST_F(ObjectModelTest, TwoHandlesOneBody)
{
    TestHandle first(C(101), 1);
    ASSERT_TRUE(first.IsValid());
    TestHandle second = first;
    TestRep* body = first.GetRep();
    EXPECT_EQ(3u, body->GetRefCount());   // two handles and the registry
    first = TestHandle();
    EXPECT_EQ(0, g_deleted);
    EXPECT_TRUE(body->IsAlive());
    EXPECT_EQ(0, second.Destroy().Get());
    EXPECT_FALSE(PERegistry::Exists(C(101)));
    EXPECT_EQ(0, g_deleted);              // still referred to by second
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(body, second.GetBody());
    second.Clear();
    EXPECT_EQ(1, g_deleted);
    EXPECT_EQ("?_Invalid", std::string(second.GetID().ToString()));
}

TEST_F(ObjectModelTest, DestroyedBodyRefusesForwardersAndTracesWithStar)
{
    TestHandle a(C(102), 1);
    TestHandle b(C(102), 0);
    ASSERT_EQ(a.GetRep(), b.GetRep());
    EXPECT_EQ(0, b.Ping().Get());
    a.Destroy();
    PETraceCapture capture;
    EXPECT_EQ(1, b.Ping().Get());
    EXPECT_EQ("*[C_102]Ping:\n", capture.Text(2));
    EXPECT_EQ("*[C_102]オブジェクトの実体がない。\n\r", capture.Text(1));
    EXPECT_EQ("?_Invalid", std::string(b.GetTargetID().ToString()));
    EXPECT_EQ(1, b.Register().Get());
    EXPECT_EQ(0, b.Destroy().Get());   // nothing live to destroy
}

TEST_F(ObjectModelTest, CreatingOverARegisteredIdentifierGivesNoLiveBody)
{
    TestHandle first(C(103), 1);
    PETraceCapture capture;
    TestHandle second(C(103), 1);
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(nullptr, second.GetBody());
    EXPECT_EQ(1, g_deleted);               // the second body was dropped at once
    EXPECT_EQ("[C_103]Created!!\n\r[C_103]Deleted!!\n\r", capture.Text(1));
    EXPECT_TRUE(first.IsValid());
    EXPECT_EQ(1, PERegistry::Count());
    // An invalid identifier cannot be registered either.
    TestHandle invalid(MakeIDC(MakeInvalidID(), 0), 1);
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(2, g_deleted);
}

TEST_F(ObjectModelTest, EmptyHandle)
{
    PEHandle empty;
    EXPECT_EQ(0, empty.Destroy().Get());
    EXPECT_EQ(1, empty.Register().Get());
    EXPECT_FALSE(empty.GetTargetID().IsValid());
    PETraceCapture capture;
    empty.Trace("x=%d", 7);
    empty.Trace2("y");
    EXPECT_EQ("[   Invalid]x=7\n\r", capture.Text(1));
    EXPECT_EQ("[   Invalid]y\n", capture.Text(2));
    TestHandle typed;
    EXPECT_EQ(1, typed.Ping().Get());
    EXPECT_EQ("[   Invalid]y\n[   Invalid]Ping:\n", capture.Text(2));
}

TEST_F(ObjectModelTest, BindAndResolveForms)
{
    // Resolve with create 1 makes a bare body.
    PEHandle bare(C(104), 1);
    ASSERT_TRUE(bare.IsValid());
    EXPECT_EQ(PERegistry::Find(C(104)).GetBody(), bare.GetBody());
    EXPECT_EQ(C(104), bare.GetTargetID());
    // Bind with create 0 ignores the body given and takes the registered one.
    TestRep* unused = new TestRep(C(104));
    PEHandle found(C(104), unused, 0);
    EXPECT_EQ(bare.GetBody(), found.GetBody());
    delete unused;
    // Lookup of an unregistered identifier: no body.
    EXPECT_EQ(nullptr, PEHandle(C(105), 0).GetBody());
    EXPECT_EQ(nullptr, PEHandle::Resolve(C(105), 0).GetBody());
    PEHandle bound = PEHandle::Bind(C(105), new TestRep(C(105)), 1);
    EXPECT_TRUE(PERegistry::Exists(C(105)));
}

TEST_F(ObjectModelTest, TypedHandleKeepsOnlyItsOwnClass)
{
    // Kinds H and r share a code: an r lookup finds an H body of another class.
    PEHandle other(MakeIDH(7, 0), new OtherRep(MakeIDH(7, 0)), 1);
    ASSERT_TRUE(other.IsValid());
    EXPECT_EQ(other.GetBody(), PEHandle(MakeIDr(7, 0), 0).GetBody());
    TestHandle typed(MakeIDr(7, 0), 0);
    EXPECT_EQ(nullptr, typed.GetBody());
    EXPECT_EQ(1, typed.Ping().Get());
    TestHandle converted(other);
    EXPECT_EQ(nullptr, converted.GetBody());
    converted = other;
    EXPECT_EQ(nullptr, converted.GetBody());
    EXPECT_EQ(2u, other.GetBody()->GetRefCount());   // other and the registry only

    TestHandle mine(C(106), 1);
    PEHandle plain = mine;
    TestHandle back(plain);
    EXPECT_EQ(mine.GetRep(), back.GetRep());
}

TEST_F(ObjectModelTest, TypedHandlesAtTwoLevels)
{
    SubLevelHandle sub(C(120), 1);
    LevelHandle plain(C(121), 1);
    ASSERT_TRUE(sub.IsValid());
    EXPECT_EQ(10, sub.Kind().Get());     // the base level's forwarder
    EXPECT_EQ(20, sub.Extra().Get());
    // The base level takes a body of the subclass; the subclass level refuses a base body.
    EXPECT_EQ(10, LevelHandle(C(120), 0).Kind().Get());
    EXPECT_EQ(1, SubLevelHandle(C(121), 0).Extra().Get());
    SubLevelHandle fromBase(plain);
    EXPECT_FALSE(fromBase.IsValid());
    LevelHandle up = sub;
    EXPECT_EQ(sub.GetRep(), up.GetRep());
    SubLevelHandle down(up);
    EXPECT_EQ(sub.GetRep(), down.GetRep());
}

TEST_F(ObjectModelTest, AssignmentTakesTheNewBodyBeforeLettingTheOldGo)
{
    // The new body is held only by a handle inside the old body.
    TestRep* inner = new TestRep(C(107));
    PEHandle h;
    {
        PEHandle innerHandle(C(107), inner, 1);
        PERegistry::Remove(C(107));   // only innerHandle holds it now
        h = PEHandle(C(108), new OwnerRep(C(108), innerHandle), 1);
        PERegistry::Remove(C(108));   // only h holds the owner
    }
    ASSERT_EQ(1u, inner->GetRefCount());
    OwnerRep* owner = static_cast<OwnerRep*>(h.GetBody());
    h = owner->held;   // deletes the owner, whose handle is the source
    EXPECT_EQ(inner, h.GetBody());
    EXPECT_EQ(1u, inner->GetRefCount());
    EXPECT_EQ(C(107), h.GetID());
    EXPECT_EQ(1, g_deleted);
    h = h;
    EXPECT_EQ(1u, inner->GetRefCount());
    h.Clear();
    EXPECT_EQ(2, g_deleted);
}

TEST_F(ObjectModelTest, DestroyGivesTheReservedValueBack)
{
    const uint32_t hwnd = 0x00020040;
    PEID id = MakeIDa(hwnd, 1);
    ASSERT_TRUE(id.IsValid());
    TestHandle app(id, 1);
    EXPECT_FALSE(MakeIDa(hwnd, 1).IsValid());
    EXPECT_EQ(0, app.Destroy().Get());
    PEID again = MakeIDa(hwnd, 1);
    EXPECT_TRUE(again.IsValid());
    PEKindRange(PEKinda).Release(again.GetValue());
    // A second Destroy of the same body finds nothing to unregister.
    EXPECT_EQ(1, app.GetBody()->Destroy().Get());
}

TEST_F(ObjectModelTest, DestroyOnABodyOnlyTheRegistryHolds)
{
    PERep* body;
    {
        TestHandle h(C(109), 1);
        body = h.GetBody();
    }
    ASSERT_EQ(1u, body->GetRefCount());
    EXPECT_EQ(0, body->Destroy().Get());   // deletes it once done
    EXPECT_EQ(1, g_deleted);
}

TEST_F(ObjectModelTest, RegistryAddRemoveFind)
{
    PEHandle body(C(110), 1);
    EXPECT_EQ(1, PERegistry::Add(body).Get());          // already there
    EXPECT_EQ(1, PERegistry::Add(PEHandle()).Get());    // invalid identifier
    EXPECT_EQ(1, PERegistry::Remove(C(111)).Get());
    EXPECT_TRUE(PERegistry::Find(C(111)).GetBody() == nullptr);
    PEHandle second(C(111), 1);
    EXPECT_EQ(2, PERegistry::Count());
    EXPECT_EQ(second.GetBody(), PERegistry::RemoveHead().GetBody());   // newest first
    EXPECT_EQ(1, PERegistry::Count());
    EXPECT_EQ(0, PERegistry::Remove(C(110)).Get());
    EXPECT_TRUE(PERegistry::IsEmpty());
    EXPECT_EQ(nullptr, PERegistry::RemoveHead().GetBody());
}

// Many bodies: each is found by its identifier (also through the other kind of its code),
// removal in any order leaves the others findable, and the order stays newest first.
TEST_F(ObjectModelTest, RegistryFindsEachOfManyBodies)
{
    std::vector<PEHandle> bodies;
    for (uint32_t v = 1000; v < 3000; ++v)
        bodies.push_back(PEHandle(C(v), 1));
    EXPECT_EQ(2000, PERegistry::Count());
    for (uint32_t v = 1000; v < 3000; v += 2)
        EXPECT_EQ(0, PERegistry::Remove(C(v)).Get());
    for (uint32_t v = 1000; v < 3000; ++v) {
        const bool kept = v % 2 == 1;
        EXPECT_EQ(kept ? bodies[v - 1000].GetBody() : nullptr, PERegistry::Find(C(v)).GetBody()) << v;
        EXPECT_EQ(kept, PERegistry::Exists(C(v))) << v;
    }
    EXPECT_EQ(1, PERegistry::Add(bodies[1]).Get());   // still there
    PEHandle h(MakeIDH(42, 0), new PERep(MakeIDH(42, 0)), 1);
    EXPECT_EQ(h.GetBody(), PERegistry::Find(MakeIDr(42, 0)).GetBody());
    EXPECT_EQ(h.GetBody(), PERegistry::RemoveHead().GetBody());
    EXPECT_EQ(bodies[1999].GetBody(), PERegistry::RemoveHead().GetBody());
    EXPECT_EQ(nullptr, PERegistry::Find(C(2999)).GetBody());
    EXPECT_EQ(bodies[1997].GetBody(), PERegistry::Find(C(2997)).GetBody());
    PERegistry::Clear();
    EXPECT_EQ(nullptr, PERegistry::Find(C(2997)).GetBody());
    EXPECT_TRUE(PERegistry::IsEmpty());
}

TEST_F(ObjectModelTest, RegisterOnABodyNothingRefersToYet)
{
    TestRep* raw = new TestRep(C(114));
    EXPECT_EQ(0, raw->Register().Get());
    EXPECT_EQ(1u, raw->GetRefCount());   // the registry's
    TestRep* refused = new TestRep(C(114));
    EXPECT_EQ(1, refused->Register().Get());
    EXPECT_EQ(0, g_deleted);             // still the caller's
    delete refused;
}

TEST_F(ObjectModelTest, ClearDeletesBodiesWithoutDestroy)
{
    { TestHandle dropped(C(112), 1); }
    TestHandle kept(C(113), 1);
    EXPECT_EQ(0, g_deleted);
    EXPECT_EQ(0, PERegistry::Clear().Get());
    EXPECT_EQ(1, g_deleted);   // C_112 had only the registry
    EXPECT_TRUE(g_destroyed.empty());
    EXPECT_TRUE(kept.IsValid());   // never destroyed, still alive
}

TEST_F(ObjectModelTest, DestroyAllSurvivesBodiesThatDestroyOthers)
{
    // Registration order puts the application first in the walk and its paths next.
    for (uint32_t v : {201u, 202u, 203u})
        TestHandle path(C(v), 1);
    {
        PEHandle app(C(200), new CascadeRep(C(200), {C(203), C(202), C(201)}, C(204)), 1);
    }
    EXPECT_EQ(4, PERegistry::Count());
    EXPECT_EQ(0, PERegistry::DestroyAll().Get());
    std::vector<std::string> expected = {"C_203", "C_202", "C_201", "C_200"};
    EXPECT_EQ(expected, g_destroyed);
    EXPECT_EQ(4, g_deleted);
    // The body registered during the walk is left alone.
    EXPECT_EQ(1, PERegistry::Count());
    EXPECT_TRUE(PERegistry::Exists(C(204)));
}

TEST_F(ObjectModelTest, AllocationSkipsNumbersOfRegisteredBodies)
{
    TestHandle live(MakeIDC(MakeInvalidID(), 1), 1);
    ASSERT_TRUE(live.IsValid());
    const PEID held = live.GetID();
    // A whole turn of the counter: the live number never comes out again.
    for (int i = 0; i < PEID::ValueHigh; ++i) {
        PEID next = MakeIDC(MakeInvalidID(), 1);
        ASSERT_TRUE(next.IsValid());
        ASSERT_NE(held, next) << i;
    }
}

}  // namespace
