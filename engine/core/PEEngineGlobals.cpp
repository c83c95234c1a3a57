/*
 * Starts with an invalid machine identifier, reserving nothing, and a zero flag.
 */
#include "PEEngineGlobals.h"

PEID MachineID = MakeIDM(MakeInvalidID(), 0);
uint32_t SuperNakMode = 0;
