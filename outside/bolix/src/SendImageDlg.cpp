/*
 * Records the paths handed to SendImage in one process-wide text, which the exported C functions
 * read and clear. All dialog objects share that text, and one mutex guards each access.
 */
#include "SendImageDlg.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex& Lock()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string& Sent()
{
    static std::string* sent = new std::string;
    return *sent;
}

}  // namespace

CSendImageDlg::CSendImageDlg(CWnd* pParent) : m_pParent(pParent) {}

CSendImageDlg::~CSendImageDlg() {}

int CSendImageDlg::SendImage(CStringList* pPaths)
{
    if (!pPaths)
        return 0;
    int taken = 0;
    // Held for the whole list, so paths from two threads do not mix.
    std::lock_guard<std::mutex> hold(Lock());
    for (POSITION p = pPaths->GetHeadPosition(); p;) {
        const CString& path = pPaths->GetNext(p);
        Sent().append(path.GetString(), static_cast<size_t>(path.GetLength()));
        Sent() += '\n';
        ++taken;
    }
    return taken;
}

int __stdcall BolixGetSentPaths(char* buffer, int size)
{
    std::lock_guard<std::mutex> hold(Lock());
    const std::string& sent = Sent();
    if (buffer && size > 0) {
        // One byte is kept for the NUL: a size of 8 copies at most 7.
        size_t n = sent.size() < static_cast<size_t>(size - 1) ? sent.size() : static_cast<size_t>(size - 1);
        std::memcpy(buffer, sent.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(sent.size());
}

void __stdcall BolixClearSentPaths()
{
    std::lock_guard<std::mutex> hold(Lock());
    Sent().clear();
}
