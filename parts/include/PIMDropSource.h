// CPIMDropSource: the drop source of the parts' drags, with its own cursors per effect.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "PartsApi.h"

// A cursor for one drop effect.
struct CDropCursor {
    DWORD effect;
    HCURSOR cursor;
};

class PARTS_API CPIMDropSource : public IDropSource {
public:
    // The reference count starts at 1, held by the creator (usually on its stack).
    CPIMDropSource();
    // Destroys every cursor it holds.
    virtual ~CPIMDropSource();
    CPIMDropSource(const CPIMDropSource&) = delete;
    CPIMDropSource& operator=(const CPIMDropSource&) = delete;

    // Takes the four slots (and the cursors in them, which it destroys when they go).
    void SetDropCursor(CDropCursor cursors[4]);
    // The library's link cursor for copy and move (two separate copies of it), no cursor
    // for the other two slots.
    void SetLinkCursor();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    void DestroyCursors();

    LONG m_lRef;
    CDropCursor m_Cursors[4];
};
