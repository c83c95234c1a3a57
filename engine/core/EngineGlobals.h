// Process-wide state of the engine, built before the main function runs.
#pragma once

#include <cstdint>

#include "PEID.h"
#include "PEPlatform.h"

// The engine window; 0 until it is created. Every posted answer carries it as wParam.
extern PEWindow EngineWindow;

// 1 when the command line was exactly "SUPERNAK"; read by the packet conversions.
extern uint32_t SuperNakMode;

// -1 while the engine is not shutting down; else the ticks left before it ends.
extern int32_t ShutdownCountdown;

// The engine's own machine identifier (kind M), invalid until start-up reads it.
extern PEID MachineID;

// The one raw-mode client (kind r), invalid while there is none.
extern PEID RawClientID;
