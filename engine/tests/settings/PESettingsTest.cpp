/*
 * Writes raw values into a test key of the current user's registry hive and reads them back
 * through a PESettings object whose base and section name that same key. The fixture rebuilds the
 * key for each test and removes it afterwards, so a test starts with no values of its own or of an
 * earlier run. Values go in through the open handle m_key with a chosen type and byte count, while
 * reads go through GetString. Between them the tests fix the size limits, the treatment of types
 * and missing terminators, and the cases in which the caller's default comes back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "PESettings.h"

namespace {

// A base of its own, so that nothing here touches the engine's settings.
const char* const kBase = "Software\\Tolva\\Tov3Test\\";
const char* const kSection = "SettingsReader";
// Has to stay equal to kBase followed by kSection: the fixture writes under this path, while
// PESettings reads under the path it builds from the two parts.
const char* const kPath = "Software\\Tolva\\Tov3Test\\SettingsReader";

class PESettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A run that was broken off may have left values behind, and RegCreateKeyExA would simply
        // open that old key.
        RemoveKey();
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kPath, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &m_key, nullptr));
    }
    void TearDown() override
    {
        // The handle is still null when SetUp failed before the key was created.
        if (m_key)
            RegCloseKey(m_key);
        RemoveKey();
    }
    static void RemoveKey()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPath, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            char name[1024];
            DWORD size = sizeof name;
            // Index 0 is asked for every time because deleting a value moves the remaining ones
            // down; a rising index would skip some.
            while (RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                   ERROR_SUCCESS) {
                RegDeleteValueA(key, name);
                // The call replaced size with the length of the name it found. Without the reset,
                // a longer name after a short one would not fit and the loop would end early.
                size = sizeof name;
            }
            RegCloseKey(key);
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, kPath);
    }
    void Set(const std::string& name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(m_key, name.c_str(), 0, type,
                                                static_cast<const BYTE*>(data), size));
    }
    void SetText(const std::string& name, const std::string& text)
    {
        // The terminating NUL is stored and counted, so a text of 254 characters makes a value of
        // 255 bytes.
        Set(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    CString Get(const std::string& name, const char* defaultValue = "DEFAULT") const
    {
        return m_settings.GetString(kSection, name.c_str(), defaultValue);
    }

    HKEY m_key = nullptr;
    PESettings m_settings{PESettings::RegistryMode, kBase};
};

} // namespace

TEST_F(PESettingsTest, EngineReaderIsRegistryModeOnItsBase)
{
    EXPECT_EQ(1u, EngineSettings.GetMode());
    EXPECT_STREQ("Software\\Tolva\\Tov3\\", EngineSettings.GetBase().GetString());
}

TEST_F(PESettingsTest, TextValuesUpToTheirLimit)
{
    const struct {
        size_t length;
        // The limit is 255 bytes including the NUL: 254 characters still fit, 255 make 256 bytes.
        // A value that is too long is not shortened, it gives the default.
        bool read;
    } cases[] = {{0, true}, {1, true}, {253, true}, {254, true}, {255, false}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'v');
        SetText("Value", text);
        const CString got = Get("Value");
        EXPECT_STREQ(c.read ? text.c_str() : "DEFAULT", got.GetString());
        // 7 is the length of "DEFAULT".
        EXPECT_EQ(c.read ? static_cast<int>(c.length) : 7, got.GetLength());
    }
}

TEST_F(PESettingsTest, MissingKeyPathOrValueGivesTheDefault)
{
    EXPECT_STREQ("DEFAULT", Get("Absent").GetString());
    EXPECT_STREQ("", Get("Absent", "").GetString());
    PESettings elsewhere(PESettings::RegistryMode, "Software\\Tolva\\Tov3Test\\NoSuchBase\\");
    EXPECT_STREQ("False", elsewhere.GetString("Peer", "Peer1Listen", "False").GetString());
    SetText("Value", "x");
    EXPECT_STREQ("d", m_settings.GetString("NoSuchSection", "Value", "d").GetString());
}

// The stored bytes are taken as text whatever type they were written with, and the text ends at
// the first zero byte.
TEST_F(PESettingsTest, TypeIsNotExamined)
{
    const DWORD number = 0x00414243;   // bytes 43 42 41 00
    Set("Number", REG_DWORD, &number, sizeof number);
    EXPECT_STREQ("CBA", Get("Number").GetString());

    const char embedded[] = {'a', 'b', 0, 'c', 'd'};
    Set("Binary", REG_BINARY, embedded, sizeof embedded);
    EXPECT_STREQ("ab", Get("Binary").GetString());
    EXPECT_EQ(2, Get("Binary").GetLength());

    SetText("Expand", "%PATH%");
    // Replaces the REG_SZ value just written, with 7 bytes for six characters and the NUL. The
    // reader hands back the variable name unexpanded.
    Set("Expand", REG_EXPAND_SZ, "%PATH%", 7);
    EXPECT_STREQ("%PATH%", Get("Expand").GetString());
}

TEST_F(PESettingsTest, UnterminatedValueEndsAfterItsLastByte)
{
    // 255 bytes without a NUL fit the read and end where the value ends.
    const std::string full(255, 'z');
    Set("Full", REG_BINARY, full.data(), 255);
    const CString got = Get("Full");
    EXPECT_EQ(255, got.GetLength());
    EXPECT_STREQ(full.c_str(), got.GetString());

    Set("Short", REG_BINARY, "xyz", 3);
    EXPECT_STREQ("xyz", Get("Short").GetString());

    // One byte more than fits, so the whole value is refused.
    const std::string over(256, 'z');
    Set("Over", REG_BINARY, over.data(), 256);
    EXPECT_STREQ("DEFAULT", Get("Over").GetString());
}

TEST_F(PESettingsTest, LongKeyNamesAreCutTo255)
{
    const std::string stored(255, 'k');
    SetText(stored, "found");
    EXPECT_STREQ("found", Get(stored).GetString());
    // The name asked for is cut to its first 255 characters before the lookup, so whatever follows
    // them makes no difference. A name of 254 is looked up as it is and finds nothing.
    EXPECT_STREQ("found", Get(stored + "kkkkkkkk").GetString());
    EXPECT_STREQ("found", Get(stored + "XYZ").GetString());
    EXPECT_STREQ("DEFAULT", Get(std::string(254, 'k')).GetString());
}

TEST_F(PESettingsTest, DoubleByteTextIsReadAsStored)
{
    SetText("Name", "\x83\x65\x83\x58\x83\x67");
    EXPECT_STREQ("\x83\x65\x83\x58\x83\x67", Get("Name").GetString());
}

TEST_F(PESettingsTest, OnlyRegistryModeReads)
{
    SetText("Value", "stored");
    PESettings other(2, kBase);
    EXPECT_STREQ("DEFAULT", other.GetString(kSection, "Value", "DEFAULT").GetString());
    // Shows that the value was there, so the default above came from the mode and not from a
    // missing value.
    EXPECT_STREQ("stored", Get("Value").GetString());
}

TEST_F(PESettingsTest, NullArgumentsAreHarmless)
{
    // The empty name is the key's unnamed default value. A null value name reads the same one.
    SetText("", "unnamed");
    EXPECT_STREQ("unnamed", m_settings.GetString(kSection, nullptr, "d").GetString());
    EXPECT_STREQ("d", m_settings.GetString(nullptr, "Value", "d").GetString());
    EXPECT_STREQ("", m_settings.GetString(kSection, "Absent", nullptr).GetString());
}
