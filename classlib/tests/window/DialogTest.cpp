/*
 * Runs dialogs built from template resources and checks their setup, message routing and end
 * result, modeless and modal. A probe dialog counts its OnInitDialog and OnOK calls and keeps the
 * typed text. Its endWith value has to be set before DoModal, because OnInitDialog reads it while
 * that call is running.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ClassLib.h"

namespace {

const UINT kIdd = 100;
const int kEdit = 101;
const int kLabel = 102;

class CNameDialog : public CDialog {
public:
    explicit CNameDialog(CWnd* parent = nullptr) : CDialog(kIdd, parent) {}
    int initCalls = 0;
    int okCalls = 0;
    int endWith = 0;       // DoModal: ends itself from OnInitDialog
    bool modeless = false;
    CString typed;

protected:
    BOOL OnInitDialog() override
    {
        ++initCalls;
        CDialog::OnInitDialog();
        SetDlgItemText(kEdit, "初期値");
        if (endWith)
            EndDialog(endWith);
        return TRUE;
    }
    void OnOK() override
    {
        ++okCalls;
        // Read while the edit control still exists; both branches below end the dialog.
        GetDlgItemText(kEdit, typed);
        // A modeless dialog has no modal loop to end, so its window is destroyed directly.
        if (modeless)
            DestroyWindow();
        else
            CDialog::OnOK();
    }
    afx_msg LRESULT OnAsk(WPARAM w, LPARAM) { return static_cast<LRESULT>(w * 2); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNameDialog, CDialog)
    ON_MESSAGE(WM_USER + 1, OnAsk)
END_MESSAGE_MAP()

TEST(DialogTest, ModelessFromTemplate)
{
    CNameDialog dlg;
    dlg.modeless = true;
    ASSERT_TRUE(dlg.Create(kIdd));
    ASSERT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_EQ(1, dlg.initCalls);
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(dlg.m_hWnd));
    CString text;
    dlg.GetWindowText(text);
    EXPECT_STREQ("テスト", text);
    CWnd* edit = dlg.GetDlgItem(kEdit);
    ASSERT_NE(nullptr, edit);
    edit->GetWindowText(text);
    EXPECT_STREQ("初期値", text);
    dlg.GetDlgItemText(kLabel, text);
    EXPECT_STREQ("ラベル", text);
    EXPECT_EQ(nullptr, dlg.GetDlgItem(999));
    EXPECT_EQ(14, dlg.SendMessage(WM_USER + 1, 7));
    edit->SetWindowText("typed");
    // Copied because the object's own handle is null once the window is gone.
    HWND h = dlg.m_hWnd;
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDOK)->m_hWnd));
    EXPECT_EQ(1, dlg.okCalls);
    EXPECT_STREQ("typed", dlg.typed);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    AfxDeleteTempMaps();
}

TEST(DialogTest, ModalReturnsTheEndResult)
{
    for (int result : {IDCANCEL, 42}) {
        CNameDialog dlg;
        // OnInitDialog ends the dialog with this value, so DoModal returns without waiting for a
        // user.
        dlg.endWith = result;
        EXPECT_EQ(result, dlg.DoModal());
        EXPECT_EQ(1, dlg.initCalls);
        EXPECT_EQ(nullptr, dlg.m_hWnd);
    }
}

TEST(DialogTest, MissingTemplateFails)
{
    CDialog dlg(4242);
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_FALSE(dlg.Create(4242));
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

}  // namespace
