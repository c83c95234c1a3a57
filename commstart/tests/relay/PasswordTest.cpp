// The passwords and the line settings as the engine proxy gets them, and what the shared
// memory shows of them.
#include "RelayTestHost.h"

#include <cstring>
#include <string>

#include "vh.h"

namespace {

using Passwords = RelayTest;

// The two texts of the ordinal's last call.
std::pair<std::string, std::string> LastTexts(int ordinal)
{
    char buf[1024] = {0};
    const int n = MarquetLastArgs(ordinal, buf, sizeof buf - 1, nullptr);
    std::string all(buf, n);
    const size_t nul = all.find('\0');
    if (nul == std::string::npos)
        return {all, ""};
    std::string second = all.substr(nul + 1);
    second = second.substr(0, second.find('\0'));
    return {all.substr(0, nul), second};
}

// Every byte of the named mapping.
std::string MappedBytes(const char* name, size_t size)
{
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!h)
        return std::string();
    const char* v = static_cast<const char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
    std::string bytes = v ? std::string(v, size) : std::string();
    if (v)
        UnmapViewOfFile(v);
    CloseHandle(h);
    return bytes;
}

TEST_F(Passwords, SentAsTheProxyExpectsThemAndNeverKeptInTheMapping)
{
    PrepareLine();
    const std::string product = "製品のパスワード";
    const std::string device = "端末のパスワード";
    relay->SetSOLVSecretPassWord(product.c_str());
    relay->SetPDAPassWord("利用者", device.c_str());
    ASSERT_TRUE(relay->LineOn());
    // The product password as it is, the device password as its digest, both with the user.
    EXPECT_EQ(std::make_pair(std::string("利用者"), product), LastTexts(5));
    EXPECT_EQ(std::make_pair(std::string("利用者"), std::string(MD5::Calc(device.c_str()).GetString())), LastTexts(6));
    // Any process may read the mapping: none of the texts is there.
    const std::string mapped = MappedBytes("PROXYPASS_MAP", 840);
    ASSERT_EQ(840u, mapped.size());
    for (const std::string& secret : {product, device, std::string("利用者")})
        EXPECT_EQ(std::string::npos, mapped.find(secret)) << secret;
    CProxyPass* proxy = relay->GetCProxyPass();
    EXPECT_EQ(std::string(256, '\0'), std::string(proxy->m_szSOLVSecretPassWord, 256));
    EXPECT_EQ(std::string(256, '\0'), std::string(proxy->m_szPDAPassWord, 256));
    EXPECT_EQ(std::string(256, '\0'), std::string(proxy->m_szPDAUser, 256));
}

TEST_F(Passwords, EmptyAndOverlongTexts)
{
    PrepareLine();
    const std::string emptyDigest = MD5::Calc("").GetString();
    const struct {
        const char* what;
        std::string secret, user, password;
        std::pair<std::string, std::string> sent5, sent6;
    } cases[] = {
        {"none given", "", "", "", {"", emptyDigest}, {"", emptyDigest}},
        {"255 bytes are taken", std::string(255, 'p'), "u", std::string(255, 'd'), {"u", std::string(255, 'p')},
         {"u", MD5::Calc(std::string(255, 'd').c_str()).GetString()}},
        // 256 bytes or more are not taken: the text is empty then.
        {"256-byte product password", std::string(256, 'p'), "u", "d", {"", emptyDigest},
         {"u", MD5::Calc("d").GetString()}},
        {"256-byte device password", "p", "u", std::string(256, 'd'), {"", "p"}, {"", emptyDigest}},
        {"256-byte user", "p", std::string(256, 'u'), "d", {"", "p"}, {"", emptyDigest}},
    };
    for (const auto& c : cases) {
        relay->SetSOLVSecretPassWord(c.secret.c_str());
        relay->SetPDAPassWord(c.user.c_str(), c.password.c_str());
        ASSERT_TRUE(relay->LineOn()) << c.what;
        EXPECT_EQ(c.sent5, LastTexts(5)) << c.what;
        EXPECT_EQ(c.sent6, LastTexts(6)) << c.what;
        relay->LineOff();
    }
    // Double-byte texts of 254 bytes go whole.
    std::string kanji;
    for (int i = 0; i < 127; ++i)
        kanji += "漢";
    ASSERT_EQ(254u, kanji.size());
    relay->SetSOLVSecretPassWord(kanji.c_str());
    relay->SetPDAPassWord(kanji.c_str(), kanji.c_str());
    ASSERT_TRUE(relay->LineOn());
    EXPECT_EQ(std::make_pair(kanji, kanji), LastTexts(5));
    EXPECT_EQ(std::make_pair(kanji, std::string(MD5::Calc(kanji.c_str()).GetString())), LastTexts(6));
    EXPECT_TRUE(Boxes().empty());
}

// The settings block of the last line open: its six fields.
std::vector<std::string> BlockFields()
{
    char block[MARQUET_SETTINGS_SIZE];
    EXPECT_EQ(MARQUET_SETTINGS_SIZE, MarquetLastArgs(8, block, sizeof block, nullptr));
    std::vector<std::string> fields;
    for (int i = 0; i < 6; ++i) {
        const char* f = block + i * MARQUET_FIELD_SIZE;
        EXPECT_NE(nullptr, std::memchr(f, 0, MARQUET_FIELD_SIZE)) << "field " << i << " ends in its NUL";
        fields.push_back(f);
    }
    return fields;
}

TEST_F(Passwords, TheLineSettingsBlockInItsOrderAndBounds)
{
    PrepareLine();
    YorloSetLineSettings("device", "param", "LOOP", "time", "name", "address");
    ASSERT_TRUE(relay->LineOn());
    EXPECT_EQ((std::vector<std::string>{"name", "time", "LOOP", "device", "address", "param"}), BlockFields());
    relay->LineOff();
    // Long settings are cut at 64 bytes, never inside a double-byte character.
    std::string kanji;
    for (int i = 0; i < 40; ++i)
        kanji += "漢";
    const std::string ascii(100, 'a');
    const std::string odd = "a" + kanji;
    YorloSetLineSettings(ascii.c_str(), kanji.c_str(), "LOOP", odd.c_str(), "", "");
    ASSERT_TRUE(relay->LineOn());
    const std::vector<std::string> f = BlockFields();
    EXPECT_EQ(std::string(64, 'a'), f[3]);
    EXPECT_EQ(kanji.substr(0, 64), f[5]);
    EXPECT_EQ(odd.substr(0, 63), f[1]) << "the character across byte 64 stays out";
    EXPECT_EQ("", f[0]);
}

}  // namespace
