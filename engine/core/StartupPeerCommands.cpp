// The start-up commands of a peer line, run on new commands with no client: DCP with the six
// texts of the line, LISTEN on the line's peer.
#include "EngineStartup.h"

#include "PECmdRep.h"
#include "PEObjRep.h"
#include "PEPacket.h"
#include "PEPacketRecord.h"
#include "PEPeerRep.h"
#include "PESettings.h"

namespace {

// Runs the request on a new command and lets both packets go; true when the answer was an
// error packet, with its error number.
bool Run(PEPacket& request, long& errorNumber)
{
    PECommand command(MakeIDC(MakeInvalidID(), 1), 1);
    PEPacket answer = command.Execute(request, PEObj());
    const bool failed = answer.IsError();
    if (failed)
        errorNumber = static_cast<long>(answer.GetAddr0().GetValue().ToULong() & 0xFFFF);
    answer.Destroy();
    request.Destroy();
    return failed;
}

class EngineCommands : public PEStartupCommands {
public:
    bool RegisterPeer(const CString& line, long& errorNumber) override
    {
        PEPacket request = MakeStartupDcp(line);
        return Run(request, errorNumber);
    }

    bool ListenPeer(const CString& line, long& errorNumber) override
    {
        PEPacket request = MakeStartupListen(line);
        return Run(request, errorNumber);
    }
};

} // namespace

PEPacket MakeStartupDcp(const CString& line)
{
    const PEPacketRecord records[6] = {
        PEPacketRecord(GetQuotedField1(line), "RPL0"), PEPacketRecord(GetQuotedField2(line), "RPL0"),
        PEPacketRecord(GetQuotedField3(line), "RPL0"), PEPacketRecord(GetQuotedField4(line), "RPL0"),
        PEPacketRecord(GetQuotedField5(line), "RPL0"), PEPacketRecord(GetQuotedField6(line), "RPL0"),
    };
    const PEID none = MakeIDN(MakeInvalidID(), 0);
    PEPacket request;
    request.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, StartupCodeDcp, ParsePeerID(line),
                        ParseMachineIDText(line), none, none, 6, records);
    return request;
}

PEPacket MakeStartupListen(const CString& line)
{
    const PEID zero = MakeIDN(PENumber(0u), 0);
    PEPacket request;
    request.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, StartupCodeListen, ParsePeerID(line),
                        zero, zero, zero, 0, nullptr);
    return request;
}

PEStartupCommands& EngineStartupCommands()
{
    static EngineCommands commands;
    // The commands need the peers and paths behind the dispatcher.
    InstallPathServices();
    return commands;
}
