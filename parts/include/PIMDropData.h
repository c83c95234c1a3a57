// The record of a drag and drop and the callback interface of the controls that receive
// one: a drop target (CPIMDropTarget) fills a CPIMDropData and hands it to the control's
// CPIMNotifyClass; a drag source hands one to CPIMDataObject::SetData.
//
// Formats and their offer and accept bits:
//   0x01  CF_TEXT
//   0x02  CF_HDROP (offered through the shell's data object of FilesToIDataObject)
//   0x04  "Solvandra ClipBord Data": PIM items, their tip identifiers in the page-file
//         mapping "VEMO Memory File Object"
//   0x08  CF_BITMAP (in a GDI medium)
//   0x10  CF_DIB (accepted only)
//   0x20  accept-mask option: a "ClipBord" drop is always a copy
//   0x40  "VEMO_IMG": a picture's path (PIMImageRecord)
//   0x80  "Solvandra Cab Data"
//   0x100 "Solvandra Bramwick Data"
// The block layouts are in parts/src/portable/TransferBlocks.h.
#pragma once

#include <windows.h>

#include "CRect.h"
#include "CString.h"
#include "PartsApi.h"

enum {
    PIMDROP_TEXT = 0x01,
    PIMDROP_HDROP = 0x02,
    PIMDROP_CLIPBORD = 0x04,
    PIMDROP_BITMAP = 0x08,
    PIMDROP_DIB = 0x10,
    PIMDROP_CLIPBORD_COPY = 0x20,
    PIMDROP_IMAGE = 0x40,
    PIMDROP_CAB = 0x80,
    PIMDROP_BRAMWICK = 0x100,
};

// The "VEMO_IMG" block and the picture record a drag source offers through it: a
// NUL-terminated path and two words the hosts give meaning to.
struct PIMImageRecord {
    char path[260];
    DWORD words[2];
};

// What a drop brings (or a drag offers). Pointers and handles are valid only during the
// receiver's call, except fileDrop at a drop, which the receiver owns once it has set
// `taken` (it frees it with DragFinish); an untaken one is freed by the drop target, unless
// the receiver freed it already and set fileDrop to NULL.
struct PARTS_API CPIMDropData {
    CPIMDropData()
        : format(0), fileDrop(nullptr), sourceDb(0), tipCount(0), tipIds(nullptr), bitmap(nullptr), keyState(0),
          dib(nullptr), image(nullptr), taken(FALSE), sourceKind(0), fileMode(0), extraValue(0), effect(0xFFFFFFFF)
    {
    }

    DWORD format;       // the bits of the data found: one at a drop, all found at a drag-over
    CString text;       // CF_TEXT
    HGLOBAL fileDrop;   // CF_HDROP
    long sourceDb;      // the source's database
    DWORD tipCount;     // the tip identifiers
    DWORD* tipIds;
    HBITMAP bitmap;     // CF_BITMAP
    CPoint point;       // the cursor, screen coordinates
    DWORD keyState;     // keys and buttons of the last drag-over
    void* dib;          // the locked CF_DIB block, checked to hold its header, colours and rows
    void* image;        // a PIMImageRecord, its path always closed by a NUL
    BOOL taken;         // set by a receiver that took the data
    DWORD sourceKind;
    DWORD fileMode;     // 0: a file drop's list travels with the tips
    DWORD extraValue;
    DWORD effect;       // the drop effect the receiver wants; 0xFFFFFFFF: the default rules
};

// The callback interface mixed into receiving controls. The defaults accept nothing special.
class PARTS_API CPIMNotifyClass {
public:
    CPIMNotifyClass() {}
    CPIMNotifyClass(const CPIMNotifyClass&) {}
    CPIMNotifyClass& operator=(const CPIMNotifyClass&) { return *this; }
    virtual ~CPIMNotifyClass();
    // A drop: set data.taken to take it (and data.effect for another effect).
    virtual void OnDropOperation(CPIMDropData& data);
    // 0 refuses the drag, 0xFFFFFFFF leaves the effect to the target, anything else is the
    // effect. The default gives 0xFFFFFFFF.
    virtual DWORD OnDragEnter(DWORD keyState, CPoint point, DWORD effect);
    // 0xFFFFFFFF leaves the effect to the target's rules (the default), anything else is it.
    virtual DWORD OnDragOver(CPIMDropData* data, DWORD keyState, CPoint point, DWORD effect);
    virtual void OnDragLeave();
};
