// The input-method wrappers, over one replaceable table of the system's calls.
#include "PIMIme.h"

#include <string>

#include "CWnd.h"
#include "KanaText.h"

namespace {

// Fills the table with the system's own calls. The wrappers below reach the input method through
// this table alone, so replacing it redirects them together. The composition string comes from the
// ANSI call, so its sizes are in bytes.
PIMImeFunctions SystemFunctions()
{
    PIMImeFunctions f;
    f.GetContext = ::ImmGetContext;
    f.ReleaseContext = ::ImmReleaseContext;
    f.GetOpenStatus = ::ImmGetOpenStatus;
    f.SetOpenStatus = ::ImmSetOpenStatus;
    f.GetConversionStatus = ::ImmGetConversionStatus;
    f.SetConversionStatus = ::ImmSetConversionStatus;
    f.GetCompositionWindow = ::ImmGetCompositionWindow;
    f.SetCompositionWindow = ::ImmSetCompositionWindow;
    f.GetCompositionString = ::ImmGetCompositionStringA;
    return f;
}

PIMImeFunctions& Table()
{
    // Built at the first use, so it is ready whichever function is called first.
    static PIMImeFunctions table = SystemFunctions();
    return table;
}

// The window's input context for the life of the object.
class Context {
public:
    // Without a window no context is asked for, and get() then gives null, which each wrapper
    // checks before its call.
    explicit Context(HWND hWnd) : m_hWnd(hWnd), m_hImc(hWnd ? Table().GetContext(hWnd) : nullptr) {}
    ~Context()
    {
        // Each context obtained must be given back for the same window, so the destructor does it
        // on every way out of a wrapper.
        if (m_hImc)
            Table().ReleaseContext(m_hWnd, m_hImc);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    HIMC get() const { return m_hImc; }

private:
    HWND m_hWnd;
    HIMC m_hImc;
};

}  // namespace

// Copies the given table in, or restores the system's calls for null. The table returned lets a
// caller put the earlier state back.
PIMImeFunctions PimSetImeFunctions(const PIMImeFunctions* functions)
{
    PIMImeFunctions previous = Table();
    Table() = functions ? *functions : SystemFunctions();
    return previous;
}

// Keeps the window handle rather than the object, so that WindowFor can ask the system whether the
// window still exists.
CPIMIme::CPIMIme(CWnd* defaultWnd) : m_hDefaultWnd(defaultWnd ? defaultWnd->GetSafeHwnd() : nullptr) {}

CPIMIme::~CPIMIme() {}

BOOL CPIMIme::Open(CWnd* pWnd) { return SetOpenStatus(TRUE, pWnd); }
BOOL CPIMIme::Close(CWnd* pWnd) { return SetOpenStatus(FALSE, pWnd); }

CPIMImeEx::CPIMImeEx(CWnd* defaultWnd) : CPIMIme(defaultWnd) {}
CPIMImeEx::~CPIMImeEx() {}
BOOL CPIMImeEx::SetHankakuKana(CWnd* pWnd) { return SetOpenStatus(TRUE, pWnd); }
BOOL CPIMImeEx::SetHiraganaKanji(CWnd* pWnd) { return SetOpenStatus(TRUE, pWnd); }

// Chooses the window in a fixed order: the one given, the default while it still exists, then the
// one with the focus. The last may be null, and the wrapper then reports failure.
HWND CPIMIme::WindowFor(CWnd* pWnd) const
{
    if (HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr)
        return h;
    if (m_hDefaultWnd && ::IsWindow(m_hDefaultWnd))
        return m_hDefaultWnd;
    return ::GetFocus();
}

void CPIMIme::SetDefaultWnd(CWnd* pWnd) { m_hDefaultWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr; }

CWnd* CPIMIme::GetDefaultWnd() { return CWnd::FromHandle(m_hDefaultWnd); }

// FALSE stands both for a closed input method and for no context at all.
BOOL CPIMIme::GetOpenStatus(CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    return c.get() ? Table().GetOpenStatus(c.get()) : FALSE;
}

BOOL CPIMIme::SetOpenStatus(BOOL open, CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    return c.get() ? Table().SetOpenStatus(c.get(), open) : FALSE;
}

BOOL CPIMIme::GetConversionStatus(DWORD& conversion, DWORD& sentence, CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    return c.get() ? Table().GetConversionStatus(c.get(), &conversion, &sentence) : FALSE;
}

BOOL CPIMIme::SetConversionStatus(DWORD conversion, DWORD sentence, CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    if (!c.get())
        return FALSE;
    // 0xFFFFFFFF means "leave as it is". With conversion 0xFFFFFFFF and sentence 0, the current
    // conversion is read and set again, and the sentence mode becomes 0. If the current values
    // cannot be read, nothing is set.
    if (conversion == 0xFFFFFFFF || sentence == 0xFFFFFFFF) {
        DWORD currentConversion = 0, currentSentence = 0;
        if (!Table().GetConversionStatus(c.get(), &currentConversion, &currentSentence))
            return FALSE;
        if (conversion == 0xFFFFFFFF)
            conversion = currentConversion;
        if (sentence == 0xFFFFFFFF)
            sentence = currentSentence;
    }
    return Table().SetConversionStatus(c.get(), conversion, sentence);
}

BOOL CPIMIme::GetCompositionWindow(COMPOSITIONFORM& form, CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    return c.get() ? Table().GetCompositionWindow(c.get(), &form) : FALSE;
}

BOOL CPIMIme::SetCompositionWindow(COMPOSITIONFORM& form, CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    return c.get() ? Table().SetCompositionWindow(c.get(), &form) : FALSE;
}

LONG CPIMIme::GetCompositionString(DWORD index, void* buffer, DWORD size, CWnd* pWnd)
{
    Context c(WindowFor(pWnd));
    // -2 equals IMM_ERROR_GENERAL, so a missing context looks like a failure of the system's call.
    return c.get() ? Table().GetCompositionString(c.get(), index, buffer, size) : -2;
}

// Asks for the size first, then fetches the text and widens it. The result is the length after
// widening, not the byte count the system gave; negative values are errors, and the text is then
// empty.
LONG CPIMIme::GetCompositionString(DWORD index, CString& text, BOOL, CWnd* pWnd)
{
    text.Empty();
    Context c(WindowFor(pWnd));
    if (!c.get())
        return -2;
    LONG size = Table().GetCompositionString(c.get(), index, nullptr, 0);
    if (size < 0)
        return size;
    // Empty text is reported as -1, the value of IMM_ERROR_NODATA, so success always has bytes to
    // convert.
    if (size == 0)
        return -1;
    std::string bytes(static_cast<size_t>(size), '\0');
    LONG got = Table().GetCompositionString(c.get(), index, &bytes[0], static_cast<DWORD>(size));
    if (got < 0)
        return got;
    if (got == 0)
        return -1;
    // The system never gives more than it was asked for room; a table might.
    bytes.resize(static_cast<size_t>(got < size ? got : size));
    const std::string wide = kana::HankakuToZenkaku(bytes.c_str());
    text = wide.c_str();
    return text.GetLength();
}

void CPIMIme::HankakuToZenkaku(CString& out, const CString& in)
{
    // The length is passed along both ways, so the text is not measured by a terminating zero.
    const std::string wide = kana::HankakuToZenkaku(std::string(in.GetString(), in.GetLength()));
    out = CString(wide.data(), static_cast<int>(wide.size()));
}
