/*
 * Checks the start-up steps one by one: the machine identifier from its setting, the registering
 * and listening of peers, the command line, the banner, and the identifiers and packets made from
 * a peer line. FakePlatform supplies the settings and records which were read, RecordingCommands
 * stands in for the real peer commands, and PETraceCapture holds the log text that the steps
 * write. MachineID and SuperNakMode are globals that outlive a test, so the command line test puts
 * the mode back to 0 when it is done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineGlobals.h"
#include "EngineStartup.h"
#include "FakePlatform.h"
#include "PERegistry.h"
#include "PESettings.h"
#include "PETrace.h"

namespace {

const char* const kLine = "P_7(\"a\",\"b\",\"c\",\"d\",\"e\",\"f\")";

// Start-up commands that record what they are asked and answer as told.
class RecordingCommands : public PEStartupCommands {
public:
    std::vector<std::string> registered, listened;
    // Lines for which the call is to fail, compared as whole text.
    std::vector<std::string> failRegister, failListen;
    long errorNumber = 0x10023;   // only the low 16 bits are logged

    bool RegisterPeer(const CString& line, long& e) override
    {
        // Recorded before the outcome is decided, so a failing line shows up in the list as well.
        registered.push_back(line.GetString());
        return Fails(failRegister, line, e);
    }
    bool ListenPeer(const CString& line, long& e) override
    {
        listened.push_back(line.GetString());
        return Fails(failListen, line, e);
    }

private:
    // Returns true for failure, which is the sense of both commands' results. The error number is
    // written only then; on success e keeps what the caller put there.
    bool Fails(const std::vector<std::string>& failing, const CString& line, long& e)
    {
        for (const std::string& f : failing)
            if (f == line.GetString()) {
                e = errorNumber;
                return true;
            }
        return false;
    }
};

// Peer(7) gives P_7("n","t","FAKE","d","a","p").
std::string Peer(int n) { return "P_" + std::to_string(n) + "(\"n\",\"t\",\"FAKE\",\"d\",\"a\",\"p\")"; }

} // namespace

TEST(MachineID, FromTheSetting)
{
    const struct {
        const char* stored;   // null: no value
        const char* text;
    } cases[] = {
        {nullptr, "M_65537"},   // the built-in "10001", read as hexadecimal
        {"1A", "M_26"},
        {"1a", "M_26"},
        {"1A-7", "M_26"},       // reading stops at the minus sign
        {"0x1A", "M_0"},        // "0x0x1A": the digit run is empty
        {"", "M_0"},
        {"G1", "M_0"},
        {"FFFFFFFF", "M_4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        FakePlatform platform;
        // With no value stored, LoadMachineID falls back to its built-in text.
        if (c.stored)
            platform.Set("TOVEngine", "MyMachineID", c.stored);
        PETraceCapture capture;
        LoadMachineID();
        EXPECT_EQ(PECodeM, MachineID.GetCode());
        EXPECT_STREQ(c.text, MachineID.ToString().GetString());
        // The log shows the identifier in its decimal text form, not the setting: "1A" is logged
        // as M_26.
        EXPECT_EQ("[Global]MyMachineID : <" + std::string(c.text) + ">\n\r",
                  capture.Text(PETraceChannel1));
    }
}

TEST(MachineID, IsNotReservedInItsRange)
{
    FakePlatform platform;
    platform.Set("TOVEngine", "MyMachineID", "7");
    LoadMachineID();
    LoadMachineID();   // the same value again is no conflict
    EXPECT_STREQ("M_7", MachineID.ToString().GetString());
    // Loading machine number 7 does not take it out of use: an identifier made for the same number
    // is still valid.
    EXPECT_TRUE(MakeIDM(PENumber(7u), 1).IsValid());
}

TEST(RegisterPeers, EveryNumberIsReadAndListenFollowsItsFlag)
{
    FakePlatform platform;
    platform.Set("Peer", "Peer1", Peer(1));
    platform.Set("Peer", "Peer1Listen", "true");
    platform.Set("Peer", "Peer2", Peer(2));
    platform.Set("Peer", "Peer2Listen", "True");
    // Peer3 empty; Peer4 set: still registered.
    platform.Set("Peer", "Peer3", "");
    // Never read, because an empty line is not registered and the flag is looked up only after a
    // registration.
    platform.Set("Peer", "Peer3Listen", "TRUE");
    platform.Set("Peer", "Peer4", Peer(4));
    platform.Set("Peer", "Peer5", Peer(5));
    platform.Set("Peer", "Peer5Listen", "yes");
    platform.Set("Peer", "Peer6", Peer(6));
    platform.Set("Peer", "Peer6Listen", "TRUE");   // its registration fails
    platform.Set("Peer", "Peer30", Peer(30));
    platform.Set("Peer", "Peer30Listen", "TRUE");
    platform.Set("Peer", "Peer31", Peer(31));       // beyond 30: never read

    RecordingCommands commands;
    commands.failRegister = {Peer(6)};
    RegisterPeers(commands);

    // The lines arrive in rising order of their numbers. Peer6 is here because its registration
    // was tried, and the empty Peer3 did not stop the ones after it.
    EXPECT_EQ((std::vector<std::string>{Peer(1), Peer(2), Peer(4), Peer(5), Peer(6), Peer(30)}),
              commands.registered);
    // Peer4 has no flag, "yes" of Peer5 does not count as on, and Peer6 failed to register.
    EXPECT_EQ((std::vector<std::string>{Peer(1), Peer(2), Peer(30)}), commands.listened);

    // Peer1 to Peer30 are all read; a listen flag only after its peer was registered.
    std::vector<std::string> peerKeys, listenKeys;
    // The reads are split by name into lines and flags, so each list can be checked for its own
    // order.
    for (const auto& r : platform.reads) {
        EXPECT_EQ("Peer", r.first);
        (r.second.find("Listen") == std::string::npos ? peerKeys : listenKeys).push_back(r.second);
    }
    ASSERT_EQ(30u, peerKeys.size());
    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ("Peer" + std::to_string(n), peerKeys[n - 1]);
    // Peer3 is missing because it was empty and Peer6 because its registration failed. The flag of
    // Peer4 is looked up although none is set.
    EXPECT_EQ((std::vector<std::string>{"Peer1Listen", "Peer2Listen", "Peer4Listen",
                                        "Peer5Listen", "Peer30Listen"}),
              listenKeys);
}

TEST(RegisterPeers, FailuresAreLoggedWithTheErrorNumber)
{
    FakePlatform platform;
    platform.Set("Peer", "Peer1", Peer(1));
    platform.Set("Peer", "Peer2", Peer(2));
    platform.Set("Peer", "Peer2Listen", "TRUE");
    RecordingCommands commands;
    commands.failRegister = {Peer(1)};
    commands.failListen = {Peer(2)};
    PETraceCapture capture;
    RegisterPeers(commands);
    // 0x10023 cut to its low 16 bits is 0x23, which is logged as 35 in both messages. The failure
    // of Peer1 does not keep Peer2 from being tried.
    EXPECT_EQ("[Global]通信路登録...<" + Peer(1) + ">\n\r"
              "[Global]通信路の登録に失敗：ecode=<35>\n\r"
              "[Global]通信路登録...<" + Peer(2) + ">\n\r"
              "[Global]通信路の待ち受けに失敗：35\n\r",
              capture.Text(PETraceChannel1));
}

TEST(RegisterPeers, NoSettingsNoCommands)
{
    FakePlatform platform;
    RecordingCommands commands;
    RegisterPeers(commands);
    EXPECT_TRUE(commands.registered.empty());
    EXPECT_TRUE(commands.listened.empty());
}

TEST(CommandLine, SuperNakSwitchesTheModeOnAndLogs)
{
    const struct {
        const char* line;
        uint32_t mode;
    } cases[] = {{"", 0}, {"SUPERNAK ", 0}, {"supernak", 0}, {"SUPERNAK", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // ApplyCommandLine is shown here only to switch the mode on, so each case has to start
        // from 0.
        SuperNakMode = 0;
        PETraceCapture capture;
        ApplyCommandLine(c.line);
        EXPECT_EQ(c.mode, SuperNakMode);
        // Nothing is logged unless the line matches exactly; one trailing blank is enough to leave
        // the mode off.
        EXPECT_EQ(c.mode ? "[Global]SuperNak MODE\n\r" : "", capture.Text(PETraceChannel1));
    }
    // The last case left the mode on, and later tests would otherwise see it.
    SuperNakMode = 0;
}

TEST(Banner, OnChannelTwo)
{
    PETraceCapture capture;
    LogBanner();
    // The version and build time are a fixed text, and the line ends with a single LF, unlike the
    // LF CR of channel 1.
    EXPECT_EQ("Tovanel Version 3.1.0.1 [May 29 1998(16:17:57)]\n", capture.Text(PETraceChannel2));
    EXPECT_EQ("", capture.Text(PETraceChannel1));
}

TEST(PeerLine, Identifiers)
{
    const struct {
        const char* line;
        const char* peer;      // text form, "" when invalid
        const char* machine;
    } cases[] = {
        {kLine, "P_7", ""},
        {"M_12 P_7(\"a\")", "P_7", "M_12"},
        {"P_7 M_26(\"a\")", "P_7", "M_26"},           // decimal, not hexadecimal
        {"(\"a\",\"b\",\"c\",\"d\",\"e\",\"f\") P_7", "", ""},
        {"P_(\"a\")", "P_0", ""},                       // no digits: value 0
        {"P_70000(\"a\")", "P_70000", ""},             // wider than the kind: kept as read
        {"P_1208925819614629174706176(\"a\")", "", ""},  // 2^80: more than ten bytes, invalid
        {"PX_7(\"a\")", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const PEID peer = ParsePeerID(CString(c.line));
        const PEID machine = ParseMachineIDText(CString(c.line));
        // The kind is set even when no identifier was found, so the code is checked for every line
        // and validity is checked apart from it.
        EXPECT_EQ(PECodeP, peer.GetCode());
        EXPECT_EQ(PECodeM, machine.GetCode());
        EXPECT_EQ(*c.peer != 0, peer.IsValid());
        EXPECT_EQ(*c.machine != 0, machine.IsValid());
        // An invalid identifier is marked by "" in the table, which is not meant as its text form,
        // so the text is compared only when the identifier is valid.
        if (peer.IsValid()) {
            EXPECT_STREQ(c.peer, peer.ToString().GetString());
        }
        if (machine.IsValid()) {
            EXPECT_STREQ(c.machine, machine.ToString().GetString());
        }
    }
}

TEST(RegisterPeers, EngineCommandsLeaveNothingRegistered)
{
    FakePlatform platform;
    // No driver can be loaded here: both DCPs fail, the listen flags are never read, and the
    // commands and packets of both lines are gone afterwards.
    platform.Set("Peer", "Peer1", "(\"n\",\"t\",\"FAKE\",\"d\",\"a\",\"p\")");
    platform.Set("Peer", "Peer1Listen", "TRUE");
    platform.Set("Peer", "Peer2", Peer(2));
    platform.Set("Peer", "Peer2Listen", "TRUE");
    // Compared as a difference, because objects of other tests may be counted too.
    const int before = PERegistry::Count();
    PETraceCapture capture;
    RegisterPeers();
    EXPECT_EQ(before, PERegistry::Count());
    const std::string text = capture.Text(PETraceChannel1);
    const size_t failed = text.find("[Global]通信路の登録に失敗：ecode=<");
    EXPECT_NE(std::string::npos, failed) << text;
    // The attempt is logged before its failure. If the attempt were missing, find would give npos,
    // the largest value, and this check would fail as well.
    EXPECT_LT(text.find("[Global]通信路登録...<(\"n\""), failed);
    EXPECT_NE(std::string::npos, text.find("[Global]通信路登録...<" + Peer(2) + ">"));
    // Both listen flags are set to TRUE, so a read of either would mean that a failed registration
    // had been taken for a success.
    for (const auto& r : platform.reads)
        EXPECT_EQ(std::string::npos, r.second.find("Listen")) << r.second;
}

// Builds both start-up packets from the same line. The first carries the peer in address 0, the
// machine in address 1 and the six quoted fields as records; the second carries the peer alone and
// no records.
TEST(StartupRequests, DcpCarriesTheLineAndListenThePeer)
{
    const struct {
        const char* line;
        const char* peer;      // "" when invalid
        const char* machine;
        const char* fields[6];
    } cases[] = {
        {"P_7 M_12 (\"name\",\"10\",\"FAKE\",\"COM1\",\"addr\",\"9600\")", "P_7", "M_12",
         {"name", "10", "FAKE", "COM1", "addr", "9600"}},
        {"P_3(\" a \",\"b\")", "P_3", "", {" a ", "b", "", "", "", ""}},
        {"(\"a\",\"b\",\"c\",\"d\",\"e\",\"f\") P_7", "", "", {"a", "b", "c", "d", "e", "f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PEPacket dcp = MakeStartupDcp(CString(c.line));
        ASSERT_TRUE(dcp.IsValid());
        EXPECT_EQ(PECodep, dcp.GetID().GetCode());
        EXPECT_EQ(0x2104, dcp.GetCode());
        EXPECT_EQ(PECodeP, dcp.GetAddr0().GetCode());
        EXPECT_EQ(PECodeM, dcp.GetAddr1().GetCode());
        // A line without an identifier still gives a valid packet; only the address in question is
        // invalid, with its kind kept.
        EXPECT_EQ(*c.peer != 0, dcp.GetAddr0().IsValid());
        EXPECT_EQ(*c.machine != 0, dcp.GetAddr1().IsValid());
        if (*c.peer) {
            EXPECT_STREQ(c.peer, dcp.GetAddr0().ToString().GetString());
        }
        if (*c.machine) {
            EXPECT_STREQ(c.machine, dcp.GetAddr1().ToString().GetString());
        }
        // Addresses 2 and 3 are unused here: they have the N kind but no valid value.
        for (int slot = 2; slot <= 3; ++slot) {
            EXPECT_EQ(PECodeN, dcp.GetAddr(slot).GetCode());
            EXPECT_FALSE(dcp.GetAddr(slot).IsValid());
        }
        // Stops the test before the loop below reads beyond the records. Fields missing from the
        // line still have their record, with empty text.
        ASSERT_EQ(6, dcp.GetRecordCount());
        for (int k = 0; k < 6; ++k) {
            EXPECT_TRUE(dcp.GetRecords()[k].HasTag("RPL0"));
            EXPECT_STREQ(c.fields[k], dcp.GetRecords()[k].GetText().GetString()) << k;
        }

        PEPacket listen = MakeStartupListen(CString(c.line));
        ASSERT_TRUE(listen.IsValid());
        EXPECT_EQ(0x210F, listen.GetCode());
        EXPECT_EQ(PECodeP, listen.GetAddr0().GetCode());
        // Compared as text, which also covers the third line, where both peers are invalid.
        EXPECT_STREQ(dcp.GetAddr0().ToString().GetString(), listen.GetAddr0().ToString().GetString());
        // Here address 1 is unused too, although the line may name a machine.
        for (int slot = 1; slot <= 3; ++slot) {
            EXPECT_EQ(PECodeN, listen.GetAddr(slot).GetCode());
            EXPECT_STREQ("N_0", listen.GetAddr(slot).ToString().GetString());
        }
        EXPECT_EQ(0, listen.GetRecordCount());
        // Each packet has an identifier of its own, even when both come from one line.
        EXPECT_NE(dcp.GetID(), listen.GetID());
        // Both packets are destroyed here, so that the next line does not start with those of this
        // one.
        dcp.Destroy();
        listen.Destroy();
    }
}
