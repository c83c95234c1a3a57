// A host that loads VEMOParts.dll by name, uses it and lets it go: the library is whole
// again at every load, and unloading frees what it holds.
#include <windows.h>

#include <gtest/gtest.h>

#include "CArray.h"
#include "PIMDColor.h"
#include "TempProfileHost.h"

namespace {

CTempProfileHost theHost("PartsLoadHost", "parts_load");

// Finds the library's functions and variables by name at run time, so that the test alone decides
// when it is loaded and unloaded. The pointers lead into the library and are dead once it is
// freed, so each round needs a new object.
struct Parts {
    HMODULE module = nullptr;
    int (*initPartsDLL)() = nullptr;
    void* (*getPartsApp)() = nullptr;
    DWORD (*getVersionInfo)(DWORD*) = nullptr;
    int* msgId = nullptr;
    int* secret = nullptr;
    CPtrArray* memorials = nullptr;

    template <class T> void Bind(T& target, const char* name)
    {
        target = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        EXPECT_NE(reinterpret_cast<void*>(target), nullptr) << name;
    }
    bool Load()
    {
        module = LoadLibraryA("VEMOParts.dll");
        if (module == nullptr)
            return false;
        Bind(initPartsDLL, "_Z12InitPartsDLLv");
        Bind(getPartsApp, "_Z11GetPartsAppv");
        Bind(getVersionInfo, "GetVersionInfo");
        Bind(msgId, "MsgId");
        Bind(secret, "m_DllComsecret");
        Bind(memorials, "nMemorialAry");
        return initPartsDLL && getPartsApp && getVersionInfo && msgId && secret && memorials;
    }
};

}  // namespace

TEST(PartsLoad, EachLoadStartsAfreshAndUnloadLetsGo)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // If something else held the library, LoadLibrary would only raise its count, and neither
        // the fresh start nor the unloading below would be tested.
        ASSERT_EQ(GetModuleHandleA("VEMOParts.dll"), nullptr);
        Parts parts;
        ASSERT_TRUE(parts.Load());
        EXPECT_EQ(*parts.secret, 3);
        EXPECT_EQ(parts.memorials->GetSize(), 0);
        // Registering the same text again yields the same number, which proves the table is
        // already filled before initPartsDLL is called.
        EXPECT_EQ(static_cast<UINT>(parts.msgId[32]), RegisterWindowMessageA("RID_LISTCTL_LOCAL00"));
        EXPECT_EQ(static_cast<UINT>(parts.msgId[48]), RegisterWindowMessageA("RID_RUN_RECVBOX"));
        // There is no application object until the first initPartsDLL, which answers 1. A second
        // call answers 0 and keeps the same object.
        EXPECT_EQ(parts.getPartsApp(), nullptr);
        EXPECT_EQ(parts.initPartsDLL(), 1);
        void* app = parts.getPartsApp();
        EXPECT_NE(app, nullptr);
        EXPECT_EQ(parts.initPartsDLL(), 0);
        EXPECT_EQ(parts.getPartsApp(), app);
        DWORD record[5] = {};
        EXPECT_EQ(parts.getVersionInfo(record), 0u);
        EXPECT_EQ(record[0], 2u);
        EXPECT_EQ(record[1], 3u);
        // Records handed to the library are the library's to free when it is unloaded.
        for (int i = 0; i < 3; ++i) {
            MemorialData* m = new MemorialData{0, 5, i + 1, 0, "記念日", 1};
            parts.memorials->Add(m);
        }
        EXPECT_TRUE(FreeLibrary(parts.module));
        EXPECT_EQ(GetModuleHandleA("VEMOParts.dll"), nullptr);
    }
}
