/*
 * Provides fourteen callable password functions made from three templates, one for each argument
 * list. A call appends its index, texts and application number to the static calls list and
 * returns the static result, so a test sets the result before the call and reads the list after
 * it. Entries joins the name and function tables by index into a library for FakePlatform. Both
 * statics outlive a test and have to be reset between tests.
 */
#include "FakePasswordLibrary.h"

#define VEMOPWD_NO_PROTOTYPES
#include "vemopwd.h"

int FakePasswordLibrary::result = 0;
std::vector<FakePasswordCall> FakePasswordLibrary::calls;

const char* const FakePasswordLibrary::kNames[14] = {
    "TovRegisterPassword",        "TovModifyPassword",
    "TovUnRegisterPassword",      "TovUnRegisterAllPassword",
    "TovRegisterLocalPassword",   "TovModifyLocalPassword",
    "TovUnRegisterLocalPassword", "TovUnRegisterAllLocalPassword",
    "TovLockLocalPassword",       "TovUnLockLocalPassword",
    "TovRegisterRemotePassword",  "TovModifyRemotePassword",
    "TovUnRegisterRemotePassword", "TovUnRegisterAllRemotePassword"};

namespace {

template <int I>
int VEMOPWD_CALL FakeTwo(const char* a, const char* b, uint32_t app)
{
    FakePasswordLibrary::calls.push_back({I, {a, b}, app});
    return FakePasswordLibrary::result;
}

template <int I>
int VEMOPWD_CALL FakeThree(const char* a, const char* b, const char* c, uint32_t app)
{
    FakePasswordLibrary::calls.push_back({I, {a, b, c}, app});
    return FakePasswordLibrary::result;
}

template <int I>
int VEMOPWD_CALL FakeAll(uint32_t app)
{
    FakePasswordLibrary::calls.push_back({I, {}, app});
    return FakePasswordLibrary::result;
}

// Runs parallel to kNames: the position, the template argument and the argument list must all
// match the name there. The cast to void* drops the signature, so the compiler cannot notice a
// wrong pairing.
void* const kEntries[14] = {
    reinterpret_cast<void*>(&FakeTwo<0>),  reinterpret_cast<void*>(&FakeThree<1>),
    reinterpret_cast<void*>(&FakeTwo<2>),  reinterpret_cast<void*>(&FakeAll<3>),
    reinterpret_cast<void*>(&FakeTwo<4>),  reinterpret_cast<void*>(&FakeThree<5>),
    reinterpret_cast<void*>(&FakeTwo<6>),  reinterpret_cast<void*>(&FakeAll<7>),
    reinterpret_cast<void*>(&FakeTwo<8>),  reinterpret_cast<void*>(&FakeTwo<9>),
    reinterpret_cast<void*>(&FakeTwo<10>), reinterpret_cast<void*>(&FakeThree<11>),
    reinterpret_cast<void*>(&FakeTwo<12>), reinterpret_cast<void*>(&FakeAll<13>)};

}  // namespace

// A missing name gets no map entry at all, rather than one with a null pointer.
FakePlatform::Library FakePasswordLibrary::Entries(const std::set<std::string>& missing)
{
    FakePlatform::Library library;
    for (int i = 0; i < 14; ++i)
        if (!missing.count(kNames[i]))
            library.entries[kNames[i]] = kEntries[i];
    return library;
}
