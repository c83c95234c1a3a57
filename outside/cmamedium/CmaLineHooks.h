// The carrying line behind the stand-in's entry points (CmaLine.cpp). The entry points journal
// each call and hand it here; arguments are as the engine passed them.
#pragma once

#include "CmaLine.h"

int LineInit(const uint8_t* machineId);
int LineOpen(int peer, CmaWindow window, const char* device, const char* address,
             const char* parameters, bool listen);
int LineAccept(int listeningPeer, int newPeer);
int LineCtrl(int peer, int code, void* data);
int LineRecv(int peer, void* buffer, int wanted);
int LineSend(int peer, const void* data, int length);
int LineClose(int peer);
