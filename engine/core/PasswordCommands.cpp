/*
 * Turns a password command packet into one library call and one reply. A constant row per command
 * holds its bridge and its success line, and each Exec function passes its row to Run, which does
 * the work: it checks the sender and the record count, copies the texts, calls the bridge,
 * overwrites the copies and picks the answer. A result of 0 becomes a success packet; other
 * results go through PasswordErrorToPacket.
 */
#include "PasswordCommands.h"

#include "PasswordLibrary.h"
#include "PETrace.h"

namespace {

typedef int (*TwoTextBridge)(const CString&, const CString&, const PEID&);
typedef int (*ThreeTextBridge)(const CString&, const CString&, const CString&, const PEID&);

// Each row sets exactly one of the two bridge pointers. Run takes a non-null three to mean three
// texts and otherwise calls two without a test, so a row must not leave both null.
struct PasswordCommand {
    const char* name;
    TwoTextBridge two;        // the bridge of a two-text command
    ThreeTextBridge three;    // or of a three-text one
    const char* success;
};

const PasswordCommand kRegisterPwd = {"REGISTER_PWD", TovRegisterPassword, nullptr,
                                      "コネクションパスワード登録成功"};
const PasswordCommand kModifyPwd = {"CMD_MODIFY_PWD", nullptr, TovModifyPasswd,
                                    "コネクションパスワード変更成功"};
const PasswordCommand kUnRegisterPwd = {"UNREGISTER_PWD", TovUnRegisterPassword, nullptr,
                                        "コネクションパスワード削除成功"};
const PasswordCommand kRegisterLocalPwd = {"REGISTER_LOCALPWD", TovRegisterLocalPassword, nullptr,
                                           "ローカルパスワード登録成功"};
const PasswordCommand kModifyLocalPwd = {"CMD_MODIFY_LOCALPWD", nullptr, TovModifyLocalPasswd,
                                         "ローカルパスワード変更成功"};
const PasswordCommand kUnRegisterLocalPwd = {"UNREGISTER_LOCALPWD", TovUnRegisterLocalPassword,
                                             nullptr, "ローカルパスワード削除成功"};
const PasswordCommand kRegisterRemotePwd = {"REGISTER_REMOTEPWD", TovRegisterRemotePassword,
                                            nullptr, "リモートパスワード登録成功"};
const PasswordCommand kModifyRemotePwd = {"CMD_MODIFY_REMOTEPWD", nullptr, TovModifyRemotePasswd,
                                          "リモートパスワード変更成功"};
const PasswordCommand kUnRegisterRemotePwd = {"UNREGISTER_REMOTEPWD", TovUnRegisterRemotePassword,
                                              nullptr, "リモートパスワード削除成功"};
const PasswordCommand kLockLocalPwd = {"LOCK_LOCALPWD", TovLockLocalPassword, nullptr,
                                       "シークレット設定成功"};
const PasswordCommand kUnLockLocalPwd = {"UNLOCK_LOCALPWD", TovUnLockLocalPassword, nullptr,
                                         "シークレット解除成功"};

// Overwrites a copy of a password text before its storage is given back.
void Clear(CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        text.SetAt(i, 0);
    // Must follow the loop: once the text is emptied its length is 0 and no character would be
    // overwritten.
    text.Empty();
}

PEPacket SuccessReply()
{
    const PEID zero = MakeIDN(PENumber(0u), 0);
    PEPacket reply;
    reply.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2801, zero, zero, zero, zero, 0, nullptr);
    return reply;
}

PEPacket Run(const PasswordCommand& c, PECmdRep& command, PEPacket& packet, PEObj& client)
{
    command.Trace2("%s コマンド", c.name);
    PEPacket answer;
    const PEID app = client.GetTargetID().IfKinda();
    // REGISTER_PWD has a two-text bridge and so wants 2 records; CMD_MODIFY_PWD has a three-text
    // one and wants 3. Extra records are refused just like missing ones.
    const uint16_t wanted = c.three ? 3 : 2;
    if (!app.IsValid()) {
        command.Trace2("アプリ以外からこのコマンドが来るのはおかしい。");
        answer = MakeOtherError(18);
    } else if (packet.GetRecordCount() != wanted || !packet.GetRecords()) {
        command.Trace2("引数の数が違う。");
        answer = MakeCmdError(2);
    } else {
        // The count test above is what makes indexes 0 and 1, and 2 for a three-text command,
        // valid here.
        const PEPacketRecord* records = packet.GetRecords();
        CString text1 = GetRecordText(records[0]);
        CString text2 = GetRecordText(records[1]);
        CString text3 = c.three ? GetRecordText(records[2]) : CString();
        const int result = c.three ? c.three(text1, text2, text3, app) : c.two(text1, text2, app);
        // Done before the result is looked at, so the success and the error branch are both
        // covered. For a two-text command text3 is empty and its loop does nothing.
        Clear(text1);
        Clear(text2);
        Clear(text3);
        if (result == 0) {
            command.Trace2("%s", c.success);
            answer = SuccessReply();
        } else {
            answer = PasswordErrorToPacket(result);
        }
    }
    return command.ReplyNow(answer, client);
}

}  // namespace

// Must not be called with 0, which would fall to the default and become an error packet. Results 1
// and 7 write the same line but stay distinct in the answer: other error 7 for the first, 18 for
// the second.
PEPacket PasswordErrorToPacket(int result)
{
    switch (result) {
    case 1:
        TraceGlobal2("訳の分からんエラー。");
        return MakeOtherError(7);
    // A bridge also answers 3 by itself when its entry point is not loaded, so a client sees an
    // absent library as other error 23.
    case 2:
    case 3:
        TraceGlobal2("関数が見つからない。");
        return MakeOtherError(23);
    case 4:
        TraceGlobal2("ユーザがすでに存在する。");
        return MakeCmdError(40);
    case 5:
        TraceGlobal2("ユーザが見つからない。");
        return MakeCmdError(41);
    case 6:
        TraceGlobal2("パスワードが間違っている。");
        return MakeCmdError(42);
    // Run gives the same command error 2 for a wrong record count; only the trace line tells the
    // two apart.
    case 8:
        TraceGlobal2("無効な APPID。");
        return MakeCmdError(2);
    case 9:
        TraceGlobal2("通信路が使用中のため関数はロックされる。");
        return MakeCmdError(26);
    default:  // 7 and every value the engine does not know
        TraceGlobal2("訳の分からんエラー。");
        return MakeOtherError(18);
    }
}

// The Exec functions differ only in the row they pass. A further command with two or three texts
// needs a row and a function like this one, and no change to Run.
PEPacket ExecRegisterPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kRegisterPwd, command, packet, client);
}

PEPacket ExecModifyPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kModifyPwd, command, packet, client);
}

PEPacket ExecUnRegisterPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kUnRegisterPwd, command, packet, client);
}

PEPacket ExecRegisterLocalPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kRegisterLocalPwd, command, packet, client);
}

PEPacket ExecModifyLocalPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kModifyLocalPwd, command, packet, client);
}

PEPacket ExecUnRegisterLocalPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kUnRegisterLocalPwd, command, packet, client);
}

PEPacket ExecRegisterRemotePwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kRegisterRemotePwd, command, packet, client);
}

PEPacket ExecModifyRemotePwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kModifyRemotePwd, command, packet, client);
}

PEPacket ExecUnRegisterRemotePwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kUnRegisterRemotePwd, command, packet, client);
}

PEPacket ExecLockLocalPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kLockLocalPwd, command, packet, client);
}

PEPacket ExecUnLockLocalPwd(PECmdRep& command, PEPacket packet, PEObj client)
{
    return Run(kUnLockLocalPwd, command, packet, client);
}
