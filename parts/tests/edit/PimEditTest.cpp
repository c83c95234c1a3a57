// The edit field: input-method readings through a scripted table of the system's calls
// (no reading can be produced here otherwise), focus, double clicks, and text dragged and
// dropped with a scripted drag loop playing the targets. Positions are checked in Japanese
// text, whose positions the edit control here counts in characters.
#include <windows.h>
#include <imm.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AfxOle.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "PIMDataObject.h"
#include "PIMDropTarget.h"
#include "PIMIme.h"
#include "PartsDll.h"
#include "PimEdit.h"

namespace {

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxOleInit()); }
    void TearDown() override { AfxOleTerm(); }
};
const auto* const oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// ---- the scripted input method --------------------------------------------------------------

struct FakeIme {
    BOOL open = FALSE;
    DWORD conversion = 0x09;
    DWORD sentence = 0x08;
    std::map<DWORD, std::string> strings;   // by index; missing: empty
    int contexts = 0;                       // taken and not released
} ime;

HIMC WINAPI FakeGetContext(HWND h)
{
    if (!h)
        return nullptr;
    ++ime.contexts;
    return reinterpret_cast<HIMC>(0x1234);
}
BOOL WINAPI FakeRelease(HWND, HIMC)
{
    --ime.contexts;
    return TRUE;
}
BOOL WINAPI FakeGetOpen(HIMC) { return ime.open; }
BOOL WINAPI FakeSetOpen(HIMC, BOOL open)
{
    ime.open = open;
    return TRUE;
}
BOOL WINAPI FakeGetConversion(HIMC, LPDWORD c, LPDWORD s)
{
    *c = ime.conversion;
    *s = ime.sentence;
    return TRUE;
}
BOOL WINAPI FakeSetConversion(HIMC, DWORD c, DWORD s)
{
    ime.conversion = c;
    ime.sentence = s;
    return TRUE;
}
BOOL WINAPI FakeGetWindow(HIMC, LPCOMPOSITIONFORM) { return TRUE; }
BOOL WINAPI FakeSetWindow(HIMC, LPCOMPOSITIONFORM) { return TRUE; }
LONG WINAPI FakeGetString(HIMC, DWORD index, LPVOID buffer, DWORD size)
{
    auto it = ime.strings.find(index);
    if (it == ime.strings.end())
        return 0;
    const std::string& s = it->second;
    if (buffer == nullptr || size == 0)
        return static_cast<LONG>(s.size());
    DWORD n = size < s.size() ? size : static_cast<DWORD>(s.size());
    memcpy(buffer, s.data(), n);
    return static_cast<LONG>(n);
}

const PIMImeFunctions kFake = {FakeGetContext,     FakeRelease,   FakeGetOpen,   FakeSetOpen,  FakeGetConversion,
                               FakeSetConversion,  FakeGetWindow, FakeSetWindow, FakeGetString};

// A parent that records the registered messages it gets.
class Parent : public CWnd {
public:
    int doubleClicks = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == static_cast<UINT>(MsgId[22]))
            ++doubleClicks;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// ---- the scripted drag loop ---------------------------------------------------------------

struct Script {
    IDropTarget* target = nullptr;   // where the drop lands, NULL: somewhere else
    POINT at = {};                   // screen point of the drop
    DWORD keys = 0;
    DWORD elsewhereEffect = DROPEFFECT_NONE;   // what another target answered
    std::string offered;             // the text the drag offered
} script;

HRESULT ScriptedLoop(IDataObject* data, IDropSource*, DWORD allowed, DWORD* effect)
{
    FORMATETC f = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m = {};
    if (SUCCEEDED(data->GetData(&f, &m))) {
        script.offered = static_cast<const char*>(GlobalLock(m.hGlobal));
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
    }
    if (!script.target) {
        *effect = script.elsewhereEffect;
        return DRAGDROP_S_DROP;
    }
    POINTL p = {script.at.x, script.at.y};
    *effect = allowed;
    script.target->DragEnter(data, script.keys, p, effect);
    *effect = allowed;
    script.target->DragOver(script.keys, p, effect);
    *effect = allowed;
    script.target->Drop(data, script.keys, p, effect);
    return DRAGDROP_S_DROP;
}

class PimEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ime = FakeIme();
        previous = PimSetImeFunctions(&kFake);
        PimSetDragLoop(ScriptedLoop);
        script = Script();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "edit host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 390, 40), &parent, 101));
        ASSERT_TRUE(yomi.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 50, 390, 80), &parent, 102));
        HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        target = new CPIMDropTarget(&edit);   // the field's own kind of target
        target->AddRef();
        target->SetDropFormat(PIMDROP_TEXT);
    }
    void TearDown() override
    {
        target->Release();
        yomi.DestroyWindow();
        edit.DestroyWindow();
        parent.DestroyWindow();
        PimSetImeFunctions(&previous);
        PimSetDragLoop(nullptr);
        AfxDeleteTempMaps();
    }

    std::string Text(CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s.GetString();
    }
    // The control's own position of a byte offset of its text.
    int ControlIndex(const std::string& text, size_t bytes)
    {
        bool chars = static_cast<size_t>(edit.SendMessage(EM_LINELENGTH, 0)) < text.size();
        if (!chars)
            return static_cast<int>(bytes);
        int n = 0;
        for (size_t i = 0; i < bytes && i < text.size(); ++i, ++n)
            if ((static_cast<unsigned char>(text[i]) >= 0x81 && static_cast<unsigned char>(text[i]) <= 0x9F) ||
                static_cast<unsigned char>(text[i]) >= 0xE0)
                ++i;
        return n;
    }
    // A client point just inside the character at a byte offset.
    CPoint PointAt(size_t bytes)
    {
        std::string text = Text(edit);
        LRESULT r = edit.SendMessage(EM_POSFROMCHAR, static_cast<WPARAM>(ControlIndex(text, bytes)));
        return CPoint(static_cast<short>(LOWORD(r)) + 1, static_cast<short>(HIWORD(r)) + 2);
    }
    POINT ScreenAt(size_t bytes)
    {
        CPoint p = PointAt(bytes);
        edit.ClientToScreen(&p);
        return p;
    }
    void SelectBytes(size_t start, size_t end)
    {
        std::string text = Text(edit);
        edit.SetSel(ControlIndex(text, start), ControlIndex(text, end));
    }
    std::pair<int, int> SelectionBytes()
    {
        std::string text = Text(edit);
        int s = 0, e = 0;
        edit.GetSel(s, e);
        // back to bytes
        auto bytesOf = [&](int pos) {
            int n = 0;
            size_t i = 0;
            bool chars = static_cast<size_t>(edit.SendMessage(EM_LINELENGTH, 0)) < text.size();
            if (!chars)
                return pos;
            for (; i < text.size() && n < pos; ++n, ++i)
                if ((static_cast<unsigned char>(text[i]) >= 0x81 && static_cast<unsigned char>(text[i]) <= 0x9F) ||
                    static_cast<unsigned char>(text[i]) >= 0xE0)
                    ++i;
            return static_cast<int>(i);
        };
        return {bytesOf(s), bytesOf(e)};
    }
    void PressAt(size_t bytes)
    {
        CPoint p = PointAt(bytes);
        edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }

    PIMImeFunctions previous;
    Parent parent;
    CPimEdit edit, yomi;
    CPIMDropTarget* target = nullptr;
};

}  // namespace

TEST_F(PimEditTest, TheReadingOfWhatIsTypedGoesToTheReadingField)
{
    edit.SetYomiWnd(&yomi);
    edit.SetProPerty(1, 0);
    edit.SetFocus();
    EXPECT_TRUE(ime.open) << "opened with the focus";
    // "山田" typed as ﾔﾏﾀﾞ: composition readings as the system gives them, in half width.
    ime.strings[GCS_COMPREADSTR] = "\xD4\xCF";   // ﾔﾏ
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("\x83\x84\x83\x7D", Text(yomi)) << "ヤマ, full width";
    ime.strings[GCS_COMPREADSTR] = "\xD4\xCF\xC0\xDE";   // ﾔﾏﾀﾞ
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F", Text(yomi)) << "ヤマダ: the voiced mark joins";
    ime.strings[GCS_RESULTREADSTR] = "\xD4\xCF\xC0\xDE";
    edit.SendMessage(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F", Text(yomi));
    // "太郎" typed next and cancelled before conversion: the reading field keeps ヤマダ.
    ime.strings.erase(GCS_RESULTREADSTR);
    ime.strings[GCS_COMPREADSTR] = "\xC0\xDB\xB3";   // ﾀﾛｳ
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F\x83\x5E\x83\x8D\x83\x45", Text(yomi)) << "ヤマダタロウ while composing";
    ime.strings.erase(GCS_COMPREADSTR);
    edit.SendMessage(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F", Text(yomi)) << "the cancelled part goes";
    // In full-width alphanumerics nothing typed is a reading.
    ime.conversion = 0x18;
    ime.strings[GCS_COMPREADSTR] = "ABC";
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F", Text(yomi));
    ime.conversion = 0x09;
    // A reading that starts with a blank is not taken.
    ime.strings[GCS_COMPREADSTR] = " \xB1";
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F", Text(yomi));
    // The user edits the reading field; the input method's "again" message takes it back.
    yomi.SetWindowText("\x83\x84\x83\x7D\x83\x5F\x97\x6C");   // ヤマダ様
    ime.strings[GCS_COMPREADSTR] = "\xB1";   // ｱ
    edit.SendMessage(WM_IME_COMPOSITION, 0, 0x1F99);
    EXPECT_EQ("\x83\x84\x83\x7D\x83\x5F\x97\x6C\x83\x41", Text(yomi));
    yomi.SetFocus();
    EXPECT_FALSE(ime.open) << "closed with the focus";
    EXPECT_EQ(0, ime.contexts) << "every context released";
}

TEST_F(PimEditTest, NoReadingWithoutTheInputMethodOpenOrALinkedField)
{
    edit.SetYomiWnd(&yomi);
    ime.strings[GCS_COMPREADSTR] = "\xB1";
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("", Text(yomi)) << "property 1 is off: the input method was never opened by the field";
    edit.OnSetfocusHiraganaKanji();
    EXPECT_TRUE(ime.open);
    edit.SetYomiWnd(nullptr);
    edit.SendMessage(WM_IME_COMPOSITION, 0, GCS_COMPREADSTR);
    EXPECT_EQ("", Text(yomi));
    edit.OnKillfocusHiraganaKanji();
    EXPECT_FALSE(ime.open);
}

TEST_F(PimEditTest, InputMethodWrappers)
{
    CPIMIme wrapper(&edit);
    EXPECT_EQ(&edit, wrapper.GetDefaultWnd());
    EXPECT_TRUE(wrapper.SetConversionStatus(0xFFFFFFFF, 0x20));
    EXPECT_EQ(0x09u, ime.conversion) << "kept";
    EXPECT_EQ(0x20u, ime.sentence);
    DWORD c = 0, s = 0;
    EXPECT_TRUE(wrapper.GetConversionStatus(c, s));
    EXPECT_EQ(0x09u, c);
    CString text;
    EXPECT_EQ(-1, wrapper.GetCompositionString(GCS_COMPSTR, text, TRUE)) << "empty";
    ime.strings[GCS_COMPSTR] = "\xB6\xDE" "a";
    EXPECT_EQ(4, wrapper.GetCompositionString(GCS_COMPSTR, text, TRUE));
    EXPECT_STREQ("\x83\x4B\x82\x81", text);
    CString out;
    wrapper.HankakuToZenkaku(out, CString("\xCA\xDF"));
    EXPECT_STREQ("\x83\x70", out) << "パ";
    CPIMImeEx ex;
    EXPECT_TRUE(ex.SetHankakuKana(&edit));
    EXPECT_TRUE(ime.open);
    // Without any window there is no context.
    CPIMIme none;
    edit.SendMessage(WM_KILLFOCUS);
    SetFocus(nullptr);
    EXPECT_FALSE(none.GetOpenStatus());
    EXPECT_EQ(-2, none.GetCompositionString(GCS_COMPSTR, text, TRUE));
    EXPECT_EQ(0, ime.contexts);

    // The system's own calls on a real window: the open status is kept where the window has
    // an input context (with a display); without one every call fails cleanly.
    PimSetImeFunctions(nullptr);
    CPIMIme real(&edit);
    HIMC context = ImmGetContext(edit);
    const BOOL hasContext = context != nullptr;
    if (context)
        ImmReleaseContext(edit, context);
    EXPECT_EQ(hasContext, real.SetOpenStatus(TRUE));
    EXPECT_EQ(hasContext, real.GetOpenStatus());
    EXPECT_EQ(hasContext, real.Close());
    EXPECT_FALSE(real.GetOpenStatus());
}

TEST_F(PimEditTest, DoubleClicksGoToTheParentWithProperty2)
{
    edit.SetWindowText("abc def");
    edit.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(0, parent.doubleClicks);
    edit.SetProPerty(0, 1);
    edit.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(1, parent.doubleClicks);
}

TEST_F(PimEditTest, DroppedTextGoesInAtTheDropPoint)
{
    const std::string text = "\x93\xFA\x96\x7B\x8C\xEA" "abc";   // 日本語abc
    edit.SetWindowText(text.c_str());
    CPIMDropData record;
    record.format = PIMDROP_TEXT;
    record.text = "\x95\x5C";   // 表
    CPIMDataObject* data = new CPIMDataObject;
    data->SetData(&record);
    data->AddRef();
    POINT at = ScreenAt(4);   // before 語
    POINTL p = {at.x, at.y};
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(S_OK, target->Drop(data, 0, p, &effect));
    EXPECT_EQ("\x93\xFA\x96\x7B\x95\x5C\x8C\xEA" "abc", Text(edit));
    EXPECT_EQ(std::make_pair(4, 6), SelectionBytes()) << "the dropped text is selected";
    data->Release();
}

TEST_F(PimEditTest, AMoveInsideTheFieldMovesTheText)
{
    const std::string text = "\x93\xFA\x96\x7B\x8C\xEA" "abc";   // 日本語abc
    struct Case {
        const char* what;
        size_t start, end, drop;   // bytes
        DWORD keys;
        std::string after;
        std::pair<int, int> selection;
    };
    const Case cases[] = {
        {"本 behind b", 2, 4, 8, 0, "\x93\xFA\x8C\xEA" "ab\x96\x7B" "c", {6, 8}},
        {"bc to the front", 7, 9, 0, 0, "bc\x93\xFA\x96\x7B\x8C\xEA" "a", {0, 2}},
        {"本 copied with Ctrl", 2, 4, 8, MK_CONTROL, "\x93\xFA\x96\x7B\x8C\xEA" "ab\x96\x7B" "c", {8, 10}},
        {"onto its own selection", 2, 6, 4, 0, text, {4, 4}},
    };
    for (const Case& c : cases) {
        edit.SetWindowText(text.c_str());
        SelectBytes(c.start, c.end);
        script.target = target;
        script.at = ScreenAt(c.drop);
        script.keys = c.keys;
        PressAt(c.start);
        EXPECT_EQ(text.substr(c.start, c.end - c.start), script.offered) << c.what;
        EXPECT_EQ(c.after, Text(edit)) << c.what;
        EXPECT_EQ(c.selection, SelectionBytes()) << c.what;
    }
}

TEST_F(PimEditTest, ADragOutMovesOnlyWhenTheTargetMoved)
{
    const std::string text = "\x93\xFA\x96\x7B\x8C\xEA" "abc";
    edit.SetWindowText(text.c_str());
    SelectBytes(2, 6);
    script.target = nullptr;
    script.elsewhereEffect = DROPEFFECT_NONE;   // refused, or the drop failed
    PressAt(2);
    EXPECT_EQ(text, Text(edit)) << "nothing deleted";
    script.elsewhereEffect = DROPEFFECT_COPY;
    PressAt(2);
    EXPECT_EQ(text, Text(edit));
    script.elsewhereEffect = DROPEFFECT_MOVE;
    PressAt(2);
    EXPECT_EQ("\x93\xFA" "abc", Text(edit));
    EXPECT_EQ(std::make_pair(2, 2), SelectionBytes());
    // A press outside the selection is an ordinary click.
    SelectBytes(0, 2);
    script.offered.clear();
    PressAt(4);
    EXPECT_EQ("", script.offered);
}

// Hosts make fields and input-method wrappers by the members they know of: the library's
// objects never need more room than those (two words, three flags, a word, the reading
// field, two texts, the drop target, the dragged range, two flags and two properties).
TEST(EditObjects, NoLargerThanTheirMembers)
{
    EXPECT_LE(sizeof(CPimEdit), sizeof(CEdit) + sizeof(CPIMNotifyClass) + 6 * sizeof(int) + sizeof(CPimEdit*) +
                                    2 * sizeof(CString) + sizeof(void*) + 6 * sizeof(int));
    EXPECT_EQ(sizeof(void*) + sizeof(CWnd*), sizeof(CPIMIme));
    EXPECT_EQ(sizeof(CPIMIme), sizeof(CPIMImeEx));
}
