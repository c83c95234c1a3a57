// A fake password library for the engine's tests: each of its fourteen entry points records
// what it was called with and answers the result the test chooses. A FakePlatform serves
// it under a file name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FakePlatform.h"

struct FakePasswordCall {
    int entry;                        // index in the order the engine looks the names up
    std::vector<std::string> texts;
    uint32_t appId;
};

struct FakePasswordLibrary {
    static const char* const kNames[14];
    static int result;                        // what every entry point answers
    static std::vector<FakePasswordCall> calls;

    // The library's entry points, without the names in missing.
    static FakePlatform::Library Entries(const std::set<std::string>& missing = {});
    static void Reset()
    {
        result = 0;
        calls.clear();
    }
};
