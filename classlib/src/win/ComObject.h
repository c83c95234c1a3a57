// A COM object of one interface, counted by its references (internal): the library's data
// objects, drop sources and targets and control sites derive from it.
#pragma once

#include <windows.h>
#include <ole2.h>

template <class Interface>
struct ClassLibComObject : public Interface {
    explicit ClassLibComObject(const IID& iid) : m_iid(iid) {}
    virtual ~ClassLibComObject() = default;
    ClassLibComObject(const ClassLibComObject&) = delete;
    ClassLibComObject& operator=(const ClassLibComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, m_iid)) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG n = InterlockedDecrement(&m_refs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

private:
    const IID& m_iid;
    LONG m_refs = 1;
};
