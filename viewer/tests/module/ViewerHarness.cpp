/*
 * Plays both the host and the user for the viewer module on a single thread. Load() puts in the
 * hooks and fetches the entry points, so it has to run before anything that calls through V().
 * Tests then queue answers, act through OpenPicture() or Command(), and read what RecordBox(),
 * AnswerFile(), RecordHelp() and PlayDrag() added to the record vectors. Nothing here empties
 * those vectors, so entries carry over from one test to the next until a test clears them. The
 * picture writers build their files byte by byte in a folder of this process, which Load()
 * creates.
 */
#include "ViewerHarness.h"

#include <ole2.h>

#include <cstdio>
#include <cstring>

#include "AfxOle.h"
#include "CPixmora.h"
#include "PartsDll.h"
#include "UnipictureFile.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace harness {

std::vector<Box> boxes;
std::vector<int> boxAnswers;
FileAnswer fileAnswer;
std::vector<FileShown> filesShown;
std::vector<Help> helps;
std::vector<Drag> drags;
DWORD dragAnswer = DROPEFFECT_NONE;

namespace {

// Answers are taken from the front, one for each box: with IDNO and IDYES queued, the first box
// gets IDNO, the second IDYES and a third IDOK. An answer that no box used stays queued for a
// later test.
int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    boxes.push_back({text ? text : "", caption ? caption : "", type});
    if (boxAnswers.empty())
        return IDOK;
    int answer = boxAnswers.front();
    boxAnswers.erase(boxAnswers.begin());
    return answer;
}

int AnswerFile(CFileDialog* dialog)
{
    FileShown shown;
    shown.open = dialog->IsOpenDialog() != FALSE;
    shown.initialName = dialog->m_ofn.lpstrFile ? dialog->m_ofn.lpstrFile : "";
    shown.flags = dialog->m_ofn.Flags;
    // The filter is a run of NUL-ended strings closed by an empty one, so "BMP\0*.bmp\0\0" is
    // recorded as "BMP|*.bmp|".
    for (const char* f = dialog->m_ofn.lpstrFilter; f && *f; f += std::strlen(f) + 1)
        shown.filter += std::string(f) + "|";
    filesShown.push_back(shown);
    if (fileAnswer.path.empty())
        return IDCANCEL;
    // The path goes into the dialog's own buffer, where the caller looks for it; lstrcpynA cuts it
    // to nMaxFile characters, the closing NUL included.
    lstrcpynA(dialog->m_ofn.lpstrFile, fileAnswer.path.c_str(), static_cast<int>(dialog->m_ofn.nMaxFile));
    dialog->m_ofn.nFilterIndex = fileAnswer.filter;
    // One answer serves one dialog. With the path empty again, a second dialog is cancelled
    // instead of getting the same file twice.
    fileAnswer = FileAnswer();
    return IDOK;
}

BOOL RecordHelp(HWND, LPCSTR file, UINT cmd, DWORD_PTR data)
{
    helps.push_back({file ? file : "", cmd, data});
    return TRUE;
}

// Takes the place of the modal drag loop: it inspects the offered data at once and reports a drop,
// so no mouse or target window is needed.
HRESULT PlayDrag(LPDATAOBJECT obj, LPDROPSOURCE, DWORD, DWORD* effect)
{
    Drag d;
    COleDataObject data;
    data.Attach(obj, FALSE);
    FORMATETC f;
    data.BeginEnumFormats();
    while (data.GetNextFormat(&f)) {
        char name[128] = {0};
        // CF_HDROP is a predefined format, and GetClipboardFormatNameA knows only registered ones.
        // Other predefined formats are recorded with an empty name.
        if (f.cfFormat == CF_HDROP)
            std::strcpy(name, "CF_HDROP");
        else
            GetClipboardFormatNameA(f.cfFormat, name, sizeof name);
        d.formats.push_back(name);
    }
    if (HGLOBAL h = data.GetGlobalData(CF_HDROP)) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        DWORD offset;
        // The block starts with a DROPFILES structure whose first four bytes give the distance
        // from its start to the file list. An offset past the block leaves the name empty.
        std::memcpy(&offset, p, 4);
        if (offset < GlobalSize(h))
            d.file = p + offset;
        GlobalUnlock(h);
        GlobalFree(h);
    }
    // The file is looked at before returning, because the source is free to delete a temporary
    // file once the drag is over.
    d.fileExisted = Exists(d.file);
    std::vector<unsigned char> start = ReadFile(d.file);
    d.fileStart.assign(start.begin(), start.begin() + (start.size() < 8 ? start.size() : 8));
    drags.push_back(d);
    *effect = dragAnswer;
    // The result is a drop even when dragAnswer is DROPEFFECT_NONE; only the effect tells the
    // source what the target did.
    return DRAGDROP_S_DROP;
}

BOOL CALLBACK CollectShown(HWND h, LPARAM list)
{
    if (IsWindowVisible(h) && !(GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
    return TRUE;
}

// T is deduced from the pointer passed in, so each call casts to the right signature. A missing
// export leaves null there, which Load() tests for.
template <class T>
void Proc(HMODULE m, const char* name, T& out)
{
    out = reinterpret_cast<T>(GetProcAddress(m, name));
}

}  // namespace

Viewer& V()
{
    static Viewer v;
    return v;
}

bool Load()
{
    Viewer& v = V();
    if (v.dll)
        return true;
    if (!AfxOleInit())
        return false;
    InitPartsDLL();
    // The hooks go in before the libraries are loaded, so that a box raised during loading is
    // recorded too and does not wait for a click.
    AfxSetMessageBoxHook(RecordBox);
    AfxSetFileDialogHook(AnswerFile);
    AfxSetWinHelpHook(RecordHelp);
    AfxSetDoDragDropHook(PlayDrag);
    v.control = LoadLibraryA("ruxctl.dll");
    v.dll = LoadLibraryA("viewer.dll");
    if (!v.dll || !v.control)
        return false;
    // The set-up registers the control in the prefix; a test prefix made before it was built
    // gets it here.
    HRESULT(__stdcall * reg)() = nullptr;
    Proc(v.control, "DllRegisterServer", reg);
    if (reg)
        reg();
    bool module = ViewerLoadFunctions(v.dll, &v) != FALSE;
    Proc(v.control, "RuxSetNextPath", v.setNextPath);
    Proc(v.control, "RuxFireEvent", v.fire);
    Proc(v.control, "RuxGetCallLog", v.callLog);
    Proc(v.control, "RuxClearCallLog", v.clearLog);
    // The result is ignored since the folder may already exist. The picture writers do not create
    // it themselves.
    CreateDirectoryA(WorkDir().c_str(), nullptr);
    return module && v.setNextPath && v.fire && v.callLog && v.clearLog;
}

CWinApp* ViewerAppObject() { return AfxGetModuleStateOf(V().dll)->m_pCurrentWinApp; }

// Runs at least one round, even for 0 milliseconds, and returns only once the queue has been
// emptied and the time is up.
void Pump(int milliseconds)
{
    DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    MSG m;
    do {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message fails the test but is swallowed, so the remaining messages and later
            // tests still run.
            if (m.message == WM_QUIT) {
                ADD_FAILURE() << "WM_QUIT reached the host's loop";
                continue;
            }
            // A message the module has handled must not be dispatched again, or its window would
            // act on it twice.
            if (!V().fm(&m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        V().idle();
        // The signed difference keeps the wait right when the tick count wraps: an end of 0x10
        // seen from 0xFFFFFFF0 is still 32 ms ahead.
        Sleep(1);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

std::vector<HWND> ViewerWindows()
{
    std::vector<HWND> shown;
    EnumThreadWindows(GetCurrentThreadId(), CollectShown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

// Finds the new window by comparing the visible windows before and after. The path must be set
// before open() is called, and a window that is not visible when Pump() ends counts as not opened.
HWND OpenPicture(const std::string& path)
{
    std::vector<HWND> before = ViewerWindows();
    V().setNextPath(path.c_str());
    V().open();
    Pump();
    for (HWND h : ViewerWindows()) {
        bool old = false;
        for (HWND b : before)
            old = old || b == h;
        if (!old)
            return h;
    }
    return nullptr;
}

void CloseAll()
{
    V().close();
    Pump();
}

std::string CallLog()
{
    char buf[16384];
    V().callLog(buf, sizeof buf);
    return buf;
}

std::string Title(HWND h)
{
    char buf[512] = {0};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

HWND ViewOf(HWND frame) { return GetDlgItem(frame, 0xE900); }
HWND StatusBarOf(HWND frame) { return FindWindowExA(frame, nullptr, "msctls_statusbar32", nullptr); }
HWND ToolBarOf(HWND frame) { return FindWindowExA(frame, nullptr, "ToolbarWindow32", nullptr); }

CSize ClientSize(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    return CSize(r.right, r.bottom);
}

// Reads the first part of the status bar. The message carries no buffer length, so the text has to
// fit in 256 bytes.
std::string PaneText(HWND frame)
{
    char buf[256] = {0};
    SendMessageA(StatusBarOf(frame), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(buf));
    return buf;
}

// The send returns after the handler has finished, dialogs included, so their answers must be
// queued before this call. Pump() then deals with what the handler posted.
void Command(HWND frame, UINT id)
{
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Pump();
}

// GetTempPathA ends its result with a backslash, so none is added. The process id keeps test runs
// that overlap apart.
std::string WorkDir()
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%sviewer_module_%lu", dir, GetCurrentProcessId());
    return path;
}

std::string WorkPath(const std::string& name) { return WorkDir() + "\\" + name; }

bool Exists(const std::string& path)
{
    return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A missing file and an empty one both give an empty vector; Exists() tells them apart.
std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::vector<unsigned char> data;
    if (FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        unsigned char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    return data;
}

namespace {

// Writes the low byte first, as BMP headers need: 0x1234 in two bytes becomes 0x34, 0x12. The
// caller makes sure that the bytes fit in the vector.
void Put(std::vector<unsigned char>& b, size_t at, unsigned v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
}

}  // namespace

std::string WriteBmp(const std::string& name, int width, int height, int bits, COLORREF a, COLORREF b)
{
    int colours = bits <= 8 ? (1 << bits) : 0;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16.
    int stride = ((width * bits + 31) / 32) * 4;
    // The file header has 14 bytes and the info header 40, followed by four bytes for each palette
    // entry; 8 bits put the pixels at 54 + 1024 = 1078.
    size_t offset = 54 + static_cast<size_t>(colours) * 4;
    std::vector<unsigned char> f(offset + static_cast<size_t>(stride) * height, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put(f, 2, static_cast<unsigned>(f.size()), 4);
    Put(f, 10, static_cast<unsigned>(offset), 4);
    Put(f, 14, 40, 4);
    Put(f, 18, static_cast<unsigned>(width), 4);
    Put(f, 22, static_cast<unsigned>(height), 4);
    Put(f, 26, 1, 2);
    Put(f, 28, static_cast<unsigned>(bits), 2);
    Put(f, 46, static_cast<unsigned>(colours), 4);
    for (int i = 0; i < colours; ++i) {
        // Entries 0 and 1 are the two colours; the rest a grey ramp.
        COLORREF c = i == 0 ? a : i == 1 ? b : RGB(i, i, i);
        f[54 + i * 4] = GetBValue(c);
        f[55 + i * 4] = GetGValue(c);
        f[56 + i * 4] = GetRValue(c);
    }
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so row 0 of the picture goes to
        // the end of the file.
        unsigned char* row = &f[offset + static_cast<size_t>(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            // With an odd width the right half gets the extra column: of 5 columns, 0 and 1 are
            // left and 2 to 4 right.
            bool right = x >= width / 2;
            if (bits == 24) {
                COLORREF c = right ? b : a;
                row[x * 3] = GetBValue(c);
                row[x * 3 + 1] = GetGValue(c);
                row[x * 3 + 2] = GetRValue(c);
            } else {
                int index = right ? 1 : 0;
                int bit = x * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit
                // 12, so it lands in byte 1 with a shift of 0. The OR relies on the buffer
                // starting out as zeros.
                row[bit / 8] |= static_cast<unsigned char>(index << (8 - bits - bit % 8));
            }
        }
    }
    std::string path = WorkPath(name);
    WriteAll(path, f);
    return path;
}

// Goes through a 24-bit BMP that CPixmora loads and saves again. The path is returned even when
// that fails, so a caller notices only through the missing file.
std::string WriteJpeg(const std::string& name, int width, int height, COLORREF a, COLORREF b)
{
    std::string source = WriteBmp(name + ".src.bmp", width, height, 24, a, b);
    std::string path = WorkPath(name);
    CPixmora pic;
    if (pic.Load(source.c_str()))
        pic.Save(path.c_str(), CRect(0, 0, 0, 0), 0);
    DeleteFileA(source.c_str());
    return path;
}

std::string WriteUpf(const std::string& name, int width, int height, const char* date)
{
    std::string jpeg = WriteJpeg(name + ".jpg", width, height, RGB(200, 60, 40), RGB(40, 60, 200));
    std::vector<unsigned char> image = ReadFile(jpeg);
    DeleteFileA(jpeg.c_str());
    unipicture::Header h;
    h.width = static_cast<std::uint32_t>(width);
    h.height = static_cast<std::uint32_t>(height);
    // A date too long for the field is cut one byte short of its end.
    std::memcpy(h.date, date, std::strlen(date) < sizeof h.date ? std::strlen(date) : sizeof h.date - 1);
    h.imageOffset = unipicture::kHeaderSize;
    h.imageSize = static_cast<std::uint32_t>(image.size());
    std::vector<unsigned char> file(unipicture::kHeaderSize);
    unipicture::WriteHeader(h, file.data());
    file.insert(file.end(), image.begin(), image.end());
    std::string path = WorkPath(name);
    WriteAll(path, file);
    return path;
}

// Copies the block so that pixels can be read after the clipboard is closed. The handle stays the
// clipboard's, so it is unlocked but not freed. No clipboard, no DIB or a block shorter than its
// 40-byte header leaves present false.
Dib ClipboardDib()
{
    Dib d;
    if (!OpenClipboard(nullptr))
        return d;
    if (HANDLE h = GetClipboardData(CF_DIB)) {
        const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
        d.block.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    if (d.block.size() < 40)
        return d;
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(d.block.data());
    d.present = true;
    d.width = hdr->biWidth;
    d.height = hdr->biHeight;
    d.bits = hdr->biBitCount;
    d.used = hdr->biClrUsed;
    return d;
}

COLORREF Dib::Pixel(int x, int y) const
{
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    // Between header and pixels lie either three 4-byte colour masks or the palette, whose size is
    // taken from the header's count of used colours.
    size_t table = hdr->biCompression == BI_BITFIELDS ? 12 : used * 4;
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // A positive height is stored bottom up, so in 80 rows y = 0 is stored row 79; a negative
    // height is stored top down and y is used as it is.
    int row = height > 0 ? height - 1 - y : y;
    const unsigned char* p = block.data() + 40 + table + stride * row;
    if (bits == 24 || bits == 32) {
        p += x * (bits / 8);
        return RGB(p[2], p[1], p[0]);
    }
    // Undoes the packing of WriteBmp(): at 4 bits, x = 3 reads byte 1, shifts by 0 and keeps the
    // low four bits as palette index.
    int index = (p[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
    const unsigned char* c = block.data() + 40 + index * 4;
    return RGB(c[2], c[1], c[0]);
}

}  // namespace harness
