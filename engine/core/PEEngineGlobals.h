// Engine-wide values that the portable core reads: the engine's own machine identifier
// (invalid until start-up reads it from the settings) and the SuperNak flag of the command
// line, which changes how error answers travel on the line.
#pragma once

#include <cstdint>

#include "PEID.h"

extern PEID MachineID;
extern uint32_t SuperNakMode;
