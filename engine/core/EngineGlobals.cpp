/*
 * Defines the engine's shared state at its idle values: no window, no countdown, no identifiers.
 */
#include "EngineGlobals.h"

PEWindow EngineWindow = 0;
uint32_t SuperNakMode = 0;
int32_t ShutdownCountdown = -1;
PEID MachineID = MakeIDM(MakeInvalidID(), 0);
PEID RawClientID = MakeIDr(MakeInvalidID(), 0);
