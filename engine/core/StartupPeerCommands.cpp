// Not built yet: the commands are not executed, so each answer is empty (no error packet).
#include "EngineStartup.h"

namespace {

class EngineCommands : public PEStartupCommands {
public:
    bool RegisterPeer(const CString&, long&) override { return false; }
    bool ListenPeer(const CString&, long&) override { return false; }
};

} // namespace

PEStartupCommands& EngineStartupCommands()
{
    static EngineCommands commands;
    return commands;
}
