// CPIMDropTarget: the drop target of the receiving controls. It reads the formats of its
// accept mask in a fixed order ("ClipBord", "Cab", "Bramwick", "VEMO_IMG", CF_TEXT,
// CF_HDROP, CF_BITMAP, CF_DIB), checks every block before it is used, and hands one
// CPIMDropData to its CPIMNotifyClass.
//
// A control makes one target with itself as the notify object and holds a reference to it
// (the count starts at 0: AddRef once after making it, Release when done), registers it
// for its window (RegisterDragDrop) when the window is made and revokes it when the window
// is destroyed. A drop that finds nothing it can use sets the effect to none.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "PIMDropData.h"
#include "PartsApi.h"

class PARTS_API CPIMDropTarget : public IDropTarget {
public:
    explicit CPIMDropTarget(CPIMNotifyClass* notify);
    virtual ~CPIMDropTarget();
    CPIMDropTarget(const CPIMDropTarget&) = delete;
    CPIMDropTarget& operator=(const CPIMDropTarget&) = delete;

    // The accept mask (default 0x17: CF_TEXT, CF_HDROP, "ClipBord", CF_DIB).
    void SetDropFormat(UINT mask);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

private:
    IDataObject* m_pData;
    CPIMNotifyClass* m_pNotify;
    UINT m_uMask;
    UINT m_uFound;
    DWORD m_dwKeyState;
    LONG m_lRef;
};
