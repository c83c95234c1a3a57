// The eleven password commands (0x2112 to 0x211C): each checks that an application sent it
// with exactly the texts it takes, hands them to the password library through its bridge
// and turns the library's result into the command's answer. The texts go nowhere else:
// no diagnostic line carries them, and the copies made for the call are cleared after it.
#pragma once

#include "PECmdRep.h"
#include "PEPacket.h"

// The error answer for a library result other than 0.
PEPacket PasswordErrorToPacket(int result);

// Each (command, request, client) → the answer, through PECmdRep::ReplyNow.
PEPacket ExecRegisterPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecModifyPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecUnRegisterPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecRegisterLocalPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecModifyLocalPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecUnRegisterLocalPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecRegisterRemotePwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecModifyRemotePwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecUnRegisterRemotePwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecLockLocalPwd(PECmdRep& command, PEPacket packet, PEObj client);
PEPacket ExecUnLockLocalPwd(PECmdRep& command, PEPacket packet, PEObj client);
