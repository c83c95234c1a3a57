// The parts library's entry, its one-time initialisation and its small exported functions.
#include "PartsDll.h"

#include <new>

#include "CArray.h"
#include "CPIMTime.h"
#include "ModuleState.h"
#include "PIMDColor.h"
#include "PartsComObj.h"
#include "PartsGlobals.h"
#include "PartsPortable.h"
#include "VEMOPartsApp.h"

// Message numbers, valid once the library is loaded. Callers use fixed slots, such as 32 in the
// tool bar and 22 in the edit field, so an index must keep its meaning.
int MsgId[PARTS_MSGID_COUNT];
// Null until InitPartsDLL succeeds. The library owns this object and the GDI set below and deletes
// both when the process detaches.
CVEMOPartsApp* m_pDllComVEMOPartsApp = nullptr;
CPartsComObj* m_pDllComPartsComObj = nullptr;
int mDllComMsgBoxState = 0;
unsigned int mDllComMsgBoxStyle = 0;
int m_DllComsecret = 0;

HINSTANCE g_hPartsInstance = nullptr;
UINT g_cfSolvandraClipBord = 0;
UINT g_cfSolvandraCab = 0;
UINT g_cfSolvandraBramwick = 0;
UINT g_cfVemoImage = 0;

namespace {

AFX_EXTENSION_MODULE partsModule = {FALSE, nullptr, nullptr};
bool partsInitialised = false;

struct MessageName {
    int index;
    const char* name;
};

// Each row names its own slot, so the order of rows is free, but every index must occur once. The
// suffix is hexadecimal within its group: slot 26 is 16 + 10, hence RID_PARTS_LOCAL0A.
const MessageName messageNames[PARTS_MSGID_COUNT] = {
    {0, "RID_LOCAL00"},          {1, "RID_LOCAL01"},          {2, "RID_LOCAL02"},
    {3, "RID_LOCAL03"},          {4, "RID_LOCAL04"},          {5, "RID_LOCAL05"},
    {6, "RID_LOCAL06"},          {7, "RID_LOCAL07"},          {8, "RID_LOCAL08"},
    {9, "RID_LOCAL09"},          {10, "RID_LOCAL0A"},         {11, "RID_LOCAL0B"},
    {12, "RID_LOCAL0C"},         {13, "RID_LOCAL0D"},         {14, "RID_LOCAL0E"},
    {15, "RID_LOCAL0F"},
    {16, "RID_PARTS_LOCAL00"},   {17, "RID_PARTS_LOCAL01"},   {18, "RID_PARTS_LOCAL02"},
    {19, "RID_PARTS_LOCAL03"},   {20, "RID_PARTS_LOCAL04"},   {21, "RID_PARTS_LOCAL05"},
    {22, "RID_PARTS_LOCAL06"},   {23, "RID_PARTS_LOCAL07"},   {24, "RID_PARTS_LOCAL08"},
    {25, "RID_PARTS_LOCAL09"},   {26, "RID_PARTS_LOCAL0A"},   {27, "RID_PARTS_LOCAL0B"},
    {28, "RID_PARTS_LOCAL0C"},   {29, "RID_PARTS_LOCAL0D"},   {30, "RID_PARTS_LOCAL0E"},
    {31, "RID_PARTS_LOCAL0F"},
    {32, "RID_LISTCTL_LOCAL00"}, {33, "RID_LISTCTL_LOCAL01"}, {34, "RID_LISTCTL_LOCAL02"},
    {35, "RID_LISTCTL_LOCAL03"}, {36, "RID_LISTCTL_LOCAL04"}, {37, "RID_LISTCTL_LOCAL05"},
    {38, "RID_LISTCTL_LOCAL06"}, {39, "RID_LISTCTL_LOCAL07"}, {40, "RID_LISTCTL_LOCAL08"},
    {41, "RID_LISTCTL_LOCAL09"}, {42, "RID_LISTCTL_LOCAL0A"}, {43, "RID_LISTCTL_LOCAL0B"},
    {44, "RID_LISTCTL_LOCAL0C"}, {45, "RID_LISTCTL_LOCAL0D"}, {46, "RID_LISTCTL_LOCAL0E"},
    {47, "RID_LISTCTL_LOCAL0F"},
    {48, "RID_RUN_RECVBOX"},
};

// Windows gives the same number to everyone who registers the same string in a session, so the
// names are a contract between modules: changing one silently cuts off those that still use the
// old name. A failed registration leaves 0 in its slot.
void RegisterPartsMessages()
{
    for (const MessageName& m : messageNames)
        MsgId[m.index] = static_cast<int>(RegisterWindowMessageA(m.name));
}

// Formats are matched by name across processes in the same way, so these strings must stay as they
// are for data to be exchanged.
void RegisterPartsClipboardFormats()
{
    g_cfSolvandraClipBord = RegisterClipboardFormatA("Solvandra ClipBord Data");
    g_cfSolvandraCab = RegisterClipboardFormatA("Solvandra Cab Data");
    g_cfSolvandraBramwick = RegisterClipboardFormatA("Solvandra Bramwick Data");
    g_cfVemoImage = RegisterClipboardFormatA("VEMO_IMG");
}

}  // namespace

// Returning FALSE on attach makes the load fail. The application object and GDI set are not
// created here but in InitPartsDLL, which the host calls separately; thread notifications fall
// through and change nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(partsModule, hInstance))
            return FALSE;
        // Without the record the library still works; only its resources are not found
        // through the host's chain.
        new (std::nothrow) CDynLinkLibrary(partsModule);
        g_hPartsInstance = hInstance;
        RegisterPartsMessages();
        RegisterPartsClipboardFormats();
        m_pDllComVEMOPartsApp = nullptr;
        m_pDllComPartsComObj = nullptr;
        m_DllComsecret = 3;
        for (auto& year : m_DllHolidayFgTbl)
            for (unsigned int& month : year)
                month = 0;
        mDllComMsgBoxState = 0;
        mDllComMsgBoxStyle = 0;
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(partsModule);
        // Both pointers are null when InitPartsDLL never succeeded, and delete then does nothing.
        // Clearing them keeps GetPartsApp from handing out a dead object.
        delete m_pDllComVEMOPartsApp;
        m_pDllComVEMOPartsApp = nullptr;
        delete m_pDllComPartsComObj;
        m_pDllComPartsComObj = nullptr;
        FreeMemorialRecords();
        partsInitialised = false;
    }
    return TRUE;
}

// Returns 1 only for the call that does the work; 0 means either already initialised or failed. A
// failure leaves partsInitialised false, so a later call tries again.
int InitPartsDLL()
{
    if (partsInitialised)
        return 0;
    CVEMOPartsApp* app = nullptr;
    CPartsComObj* gdi = nullptr;
    try {
        app = new CVEMOPartsApp;
        // The GDI set loads the palette through the application object.
        m_pDllComVEMOPartsApp = app;
        gdi = new CPartsComObj;
    } catch (...) {
        // If the first constructor threw, app is still null and this does nothing. If the GDI set
        // threw, the language has already freed its memory and only the application object is left
        // to delete.
        delete app;
        m_pDllComVEMOPartsApp = nullptr;
        m_pDllComPartsComObj = nullptr;
        return 0;
    }
    m_pDllComPartsComObj = gdi;
    app->SetCurrentDate(CPIMTime::GetTickCount());
    partsInitialised = true;
    return 1;
}

CVEMOPartsApp* GetPartsApp()
{
    return m_pDllComVEMOPartsApp;
}

int GetMessageBoxStatus()
{
    return mDllComMsgBoxState;
}

unsigned int GetMessageBoxStyle()
{
    return mDllComMsgBoxStyle;
}

// Returns 0 on success and 1 on failure. The caller provides room for five DWORDs, which are
// written only on success: the constant 2, then the four parts of the file version.
extern "C" DWORD GetVersionInfo(DWORD* record)
{
    if (record == nullptr)
        return 1;
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(g_hPartsInstance, path, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH, so that length counts as a failure
    // and not as a usable name.
    if (length == 0 || length >= MAX_PATH)
        return 1;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return 1;
    char* buffer = new (std::nothrow) char[size];
    if (buffer == nullptr)
        return 1;
    DWORD result = 1;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    // The backslash asks for the root block, the fixed file information. info then points into
    // buffer, so its values must be copied out before the buffer is freed.
    if (GetFileVersionInfoA(path, 0, size, buffer) &&
        VerQueryValueA(buffer, "\\", reinterpret_cast<void**>(&info), &infoSize) &&
        info != nullptr && infoSize >= sizeof(VS_FIXEDFILEINFO)) {
        record[0] = 2;
        // Each DWORD packs two 16-bit parts: 0x00030001 gives 3 and then 1.
        record[1] = HIWORD(info->dwFileVersionMS);
        record[2] = LOWORD(info->dwFileVersionMS);
        record[3] = HIWORD(info->dwFileVersionLS);
        record[4] = LOWORD(info->dwFileVersionLS);
        result = 0;
    }
    delete[] buffer;
    return result;
}
