// The parts' own helpers of drag and drop (not exported).
#pragma once

#include <windows.h>
#include <ole2.h>

class CPIMDataObject;

// Runs the system's drag loop over a data object while holding a reference to it, so that
// no target's release can end it in the middle of the drag. The effect of a drop, or none
// when the drag was cancelled or failed (result: DoDragDrop's answer, when given).
DWORD PartsRunDrag(CPIMDataObject* data, IDropSource* source, DWORD allowed, HRESULT* result = nullptr);
