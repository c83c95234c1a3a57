// Stand-in medium drivers that carry bytes: CMALOOP.DLL (a loopback line inside the driver,
// both ends in one engine) and CMATCP.DLL (TCP on the loopback address, one engine at each
// end). Both are built from the journal stand-in's source and keep its journal.
//
// How the drivers behave towards the engine (every engine relies on these rules):
//  1. One receive event per frame; control 0x0E gives that frame's length, and cmaRecv of
//     exactly that length hands it over. A frame is consumed by cmaRecv whatever was asked:
//     asked for fewer bytes than the frame holds, cmaRecv answers -1 and hands over nothing.
//  2. After every cmaSend that returns the length given, exactly one of transmit, send abort
//     or error follows; a send not yet reported when the number closes (either end) is
//     reported as a send abort before the close event. A cmaSend on a path that is not open
//     returns -1 and posts nothing.
//  3. After a successful control 0x17 no transmit or send abort follows for the stopped send.
//     Control 0x17 fails when no send can be stopped any more: none is under way, or (TCP)
//     its frame is already going onto the line; its report then follows as usual.
//  4. A number bound by cmaAccept gets no open event: the engine opens it itself.
//  5. A close event follows every successful cmaClose, listening ends included.
//  6. An open that fails is reported as an error event (bits 0x0004, no answer), also when
//     the listening end stops listening before it took the call.
//  7. The caller's name atom of an incoming call lives until cmaAccept has taken the call.
//
// Loopback line (CMALOOP): cmaListen's address text names a meeting point; cmaOpen with the
// same address meets it: the listening number gets an incoming-call event, the caller's open
// completes when the engine accepts. An open with no one listening fails (rule 6). The far
// machine identifier is the one the driver was initialised with unless the parameters name
// another. Frames sent on one end arrive at the other.
//
// TCP line (CMATCP): device = host (loopback only), address = port (decimal, 1 to 65535;
// anything else is refused). Listening binds the port on 127.0.0.1; opening connects to it.
// The two ends exchange their machine identifiers (those of cmaInit) and descriptions: what
// controls 0x02 and 0x06 answer unless the parameters say otherwise. The caller sends its
// own first; the listening end answers with its own when the engine takes the call, and that
// completes the caller's open, as on the loopback line. A call not taken within ten seconds,
// or let go by the listening end, fails the open (rule 6). A caller that does not send a
// well-formed hello within ten seconds is let go without an incoming-call event. Each frame travels as a big-endian u32 length followed by its bytes;
// frames longer than CMA_LINE_MAX_FRAME end the connection, as does a far end that breaks the
// framing. The far end's hang-up is a close event, and the connection is let go at once.
// Frames are written by a thread of the port, so cmaSend never waits for a far end that does
// not read; its transmit event follows when the frame is on the line. A port takes in at
// most 64 frames that the engine has not received yet; further frames wait on the line.
//
// Parameter text (both lines): "key=value" pairs separated by ';', unknown keys ignored:
//   open=ok|never|refuse|error:<hex bits>   never: the open stays under way; refuse: cmaOpen
//                                           answers -1; error: an error event with those bits
//   send=ok|hold|abort|error:<hex>|hangup   hold: accepted, nothing reported until control
//                                           0x17 (stopped, no event) or StandinRelease;
//                                           abort: send abort; error: error event;
//                                           hangup: send abort, then both ends close
//   recv=ok|abort                           frames arriving here are dropped with a receive
//                                           abort event
//   accept=ok|none|refuse                   on a listening number: cmaAccept answers 0, -8
//                                           or -3
//   mid=<16 hex digits>                     what control 0x02 answers on this end
//   desc=<text>                             what control 0x06 answers on this end
// Knobs belong to the end whose cmaOpen or cmaListen named them; an accepted end takes the
// listening end's knobs.
#pragma once

#include "cma.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { CMA_LINE_MAX_FRAME = 16 * 1024 * 1024 };

// Test exports. StandinDeliver puts a frame of the test's own into a number's receive queue
// and posts the receive event. StandinEvent posts an event on a number as the line would
// (an error event sets the error bits first; a close event ends the number). StandinRelease
// completes a held send with a transmit event. StandinPorts counts the numbers the driver
// still holds. Each answers 0, or -1 for a number the driver does not hold.
CMA_EXPORT int CMA_CALL StandinDeliver(int32_t peer, const void* data, int32_t length);
CMA_EXPORT int CMA_CALL StandinEvent(int32_t peer, int32_t event, uint32_t errorBits);
CMA_EXPORT int CMA_CALL StandinRelease(int32_t peer);
CMA_EXPORT int CMA_CALL StandinPorts(void);

typedef int (CMA_CALL *StandinDeliverProc)(int32_t peer, const void* data, int32_t length);
typedef int (CMA_CALL *StandinEventProc)(int32_t peer, int32_t event, uint32_t errorBits);
typedef int (CMA_CALL *StandinReleaseProc)(int32_t peer);
typedef int (CMA_CALL *StandinPortsProc)(void);

#ifdef __cplusplus
}
#endif
