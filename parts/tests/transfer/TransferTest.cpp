// OLE data transfer: the data object and its enumerator, the drop source, and the drop
// target's four methods driven directly (the system's drag loop cannot be driven here).
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AfxOle.h"
#include "PIMDataObject.h"
#include "PIMDropSource.h"
#include "PIMDropTarget.h"
#include "TransferBlocks.h"

namespace {

// Starts OLE once before the first test and ends it after the last. The clipboard calls below fail
// on a thread where OLE has not been initialised.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxOleInit()); }
    void TearDown() override { AfxOleTerm(); }
};
// The registration runs while the program's statics are set up, before the tests start. The test
// framework owns the environment from then on and deletes it.
const auto* const oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// Windows gives the same number for the same name in every module, so registering a name here
// yields the identifier that any other user of that name gets.
UINT CfClipBord() { return RegisterClipboardFormatA("Solvandra ClipBord Data"); }
UINT CfCab() { return RegisterClipboardFormatA("Solvandra Cab Data"); }
UINT CfBramwick() { return RegisterClipboardFormatA("Solvandra Bramwick Data"); }
UINT CfImage() { return RegisterClipboardFormatA("VEMO_IMG"); }

FORMATETC Fmt(UINT cf, DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT)
{
    FORMATETC f = {};
    // Registered formats lie between 0xC000 and 0xFFFF, so they fit the 16-bit CLIPFORMAT.
    f.cfFormat = static_cast<CLIPFORMAT>(cf);
    f.dwAspect = aspect;
    // The index -1 asks for the whole of the data, the value OLE expects with the content aspect.
    f.lindex = -1;
    f.tymed = tymed;
    return f;
}

std::vector<unsigned char> BytesOf(HGLOBAL h)
{
    std::vector<unsigned char> out;
    if (auto* p = static_cast<unsigned char*>(GlobalLock(h))) {
        // GlobalSize may report more than was asked for at allocation, so the tests check a block
        // for a minimum size and not an exact one.
        out.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    return out;
}

std::uint32_t WordAt(const std::vector<unsigned char>& b, size_t at)
{
    std::uint32_t v = 0;
    // Copying avoids an unaligned read. The offset is not checked against the length, so at least
    // four bytes must follow it.
    std::memcpy(&v, &b[at], 4);
    return v;
}

// The blocks a data object gives for a format, NULL medium on failure.
HRESULT Get(IDataObject* data, UINT cf, std::vector<unsigned char>* bytes, DWORD tymed = TYMED_HGLOBAL)
{
    FORMATETC f = Fmt(cf, tymed);
    STGMEDIUM m = {};
    HRESULT hr = data->GetData(&f, &m);
    if (SUCCEEDED(hr)) {
        // The bytes are copied before the medium is released, which frees the block. Callers pass
        // null when they want only the result, or only the mapping that the request makes.
        if (bytes && m.tymed == TYMED_HGLOBAL)
            *bytes = BytesOf(m.hGlobal);
        ReleaseStgMedium(&m);
    }
    return hr;
}

// A data object that counts its life.
class CountedData : public CPIMDataObject {
public:
    explicit CountedData(int* gone) : m_gone(gone) {}
    // The counter belongs to the test and must outlive the object. It lets a test see the moment
    // of deletion without touching freed memory.
    ~CountedData() override { ++*m_gone; }

private:
    int* m_gone;
};

// A data object of given blocks per format (for blocks a good source never makes).
class FakeData : public IDataObject {
public:
    void Offer(UINT cf, std::vector<unsigned char> bytes) { m_blocks.push_back({cf, std::move(bytes)}); }
    // Keeps each handle given out, so that a test can ask afterwards whether it was freed:
    // GlobalSize gives 0 for a handle that is no longer valid.
    std::vector<HGLOBAL> handedOut;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Only counts and deletes nothing, because these objects live on the stack. The count starts
    // at 1, so a test can check that it has come back to 1.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        for (auto& b : m_blocks) {
            if (b.first == f->cfFormat && (f->tymed & TYMED_HGLOBAL)) {
                // A movable block of zero bytes would have no memory to lock, so an empty block
                // still gets one byte.
                HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.second.empty() ? 1 : b.second.size());
                std::memcpy(GlobalLock(h), b.second.data(), b.second.size());
                GlobalUnlock(h);
                handedOut.push_back(h);
                m->tymed = TYMED_HGLOBAL;
                m->hGlobal = h;
                // Without an object to release, the block belongs to whoever asked for it, and
                // ReleaseStgMedium frees it.
                m->pUnkForRelease = nullptr;
                return S_OK;
            }
        }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override
    {
        // Only the format is compared here, so a bad block looks acceptable until its contents are
        // read.
        for (auto& b : m_blocks)
            if (b.first == f->cfFormat)
                return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    ULONG refs = 1;

private:
    std::vector<std::pair<UINT, std::vector<unsigned char>>> m_blocks;
};

// A receiver that records what it was handed and answers as told.
class Receiver : public CPIMNotifyClass {
public:
    // All bits set means that the receiver has no opinion and the target's own choice of effect
    // stands. Zero is a real answer, DROPEFFECT_NONE.
    DWORD enterAnswer = 0xFFFFFFFF;
    DWORD overAnswer = 0xFFFFFFFF;
    // Decides whether the drop counts as done: with the taken flag left unset, the target reports
    // a cancelled drop and no effect.
    bool take = true;
    bool freeFiles = false;   // lets go of the file list itself, taking nothing
    DWORD wantEffect = 0xFFFFFFFF;
    int enters = 0, overs = 0, leaves = 0, drops = 0;
    CPIMDropData last;
    std::vector<DWORD> ids;
    std::string imagePath;
    std::vector<std::string> files;
    void* view = nullptr;

    DWORD OnDragEnter(DWORD, CPoint, DWORD) override
    {
        ++enters;
        return enterAnswer;
    }
    DWORD OnDragOver(CPIMDropData* data, DWORD, CPoint, DWORD) override
    {
        ++overs;
        Keep(*data);
        return overAnswer;
    }
    void OnDragLeave() override { ++leaves; }
    void OnDropOperation(CPIMDropData& data) override
    {
        ++drops;
        Keep(data);
        if (take)
            data.taken = TRUE;
        if (freeFiles && data.fileDrop) {
            DragFinish(static_cast<HDROP>(data.fileDrop));
            // DragFinish has freed the list, and the cleared field tells the target that nothing
            // is left to free.
            data.fileDrop = nullptr;
        }
        data.effect = wantEffect;
    }

private:
    // Copies what the record points to while the call still runs, because the blocks and the
    // mapped view behind it go once the target returns. For that reason the pointers to the tips
    // and the picture are not carried over into last.
    void Keep(const CPIMDropData& data)
    {
        last.format = data.format;
        last.text = data.text;
        last.sourceDb = data.sourceDb;
        last.tipCount = data.tipCount;
        last.sourceKind = data.sourceKind;
        last.fileMode = data.fileMode;
        last.extraValue = data.extraValue;
        last.point = data.point;
        last.keyState = data.keyState;
        last.bitmap = data.bitmap;
        last.dib = data.dib;
        last.fileDrop = data.fileDrop;
        ids.assign(data.tipIds, data.tipIds + data.tipCount);
        // Kept as an address only, for asking later whether the memory there is still mapped; it
        // must not be read after the call.
        view = data.tipIds;
        imagePath = data.image ? static_cast<PIMImageRecord*>(data.image)->path : "";
        files.clear();
        if (data.fileDrop) {
            HDROP drop = static_cast<HDROP>(data.fileDrop);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                char name[MAX_PATH];
                DragQueryFileA(drop, i, name, MAX_PATH);
                files.push_back(name);
            }
        }
    }
};

// A data object offering what the record says; the record's arrays must outlive it.
CPIMDataObject* Offer(CPIMDropData& record)
{
    // A new data object starts without references. Callers take one with AddRef, and the matching
    // Release then deletes it.
    auto* data = new CPIMDataObject;
    data->SetData(&record);
    return data;
}

POINTL At(int x, int y) { return POINTL{x, y}; }

}  // namespace

// Hosts read and fill the drop record by its fields, and make the COM objects with the size
// their members add up to: nothing of the library's own may lie among them.
TEST(TransferObjects, LaidOutByTheirMembers)
{
    CPIMDropData d;
    // Gives the distance in bytes from the start of the record to a field.
    auto at = [&](const void* field) { return static_cast<const char*>(field) - reinterpret_cast<const char*>(&d); };
    const std::vector<long> offsets = {at(&d.format),  at(&d.text),     at(&d.fileDrop),   at(&d.sourceDb),
                                       at(&d.tipCount), at(&d.tipIds),  at(&d.bitmap),     at(&d.point),
                                       at(&d.keyState), at(&d.dib),     at(&d.image),      at(&d.taken),
                                       at(&d.sourceKind), at(&d.fileMode), at(&d.extraValue), at(&d.effect)};
    // Each field follows the one before, by its size.
    const std::vector<size_t> sizes = {sizeof(DWORD), sizeof(CString), sizeof(HGLOBAL), sizeof(long), sizeof(DWORD),
                                       sizeof(DWORD*), sizeof(HBITMAP), sizeof(CPoint), sizeof(DWORD), sizeof(void*),
                                       sizeof(void*), sizeof(BOOL), sizeof(DWORD), sizeof(DWORD), sizeof(DWORD),
                                       sizeof(DWORD)};
    // The expected offsets are a running sum of the sizes: format at 0, text at 4 behind the
    // DWORD, and so on. Padding between two fields would make the lists differ, and padding at the
    // end would make the total differ from sizeof.
    std::vector<long> expected;
    size_t end = 0;
    for (size_t size : sizes) {
        expected.push_back(static_cast<long>(end));
        end += size;
    }
    EXPECT_EQ(expected, offsets);
    EXPECT_EQ(end, sizeof(CPIMDropData));
    EXPECT_EQ(8u, sizeof(CPoint)) << "two longs";
    // An effect and a cursor handle of four bytes each, which holds where pointers take four
    // bytes.
    EXPECT_EQ(8u, sizeof(CDropCursor));
    // Each of these classes has room for a single table pointer ahead of its members. A second
    // base with virtual functions would add another and break the sums below.
    const size_t vptr = sizeof(void*);
    // bitmap, database, tip count, tips, picture record, extra value, kind, file mode, offer
    // bits, count, text, shell object, mapping
    EXPECT_EQ(vptr + sizeof(HBITMAP) + sizeof(long) + sizeof(DWORD) + sizeof(DWORD*) + sizeof(void*) + 4 * sizeof(DWORD) +
                  sizeof(LONG) + sizeof(CString) + sizeof(IDataObject*) + sizeof(HANDLE),
              sizeof(CPIMDataObject));
    EXPECT_EQ(vptr + sizeof(LONG) + 2 * sizeof(ULONG) + sizeof(FORMATETC*), sizeof(CPIMEnumFormatEtc));
    EXPECT_EQ(vptr + sizeof(LONG) + 4 * sizeof(CDropCursor), sizeof(CPIMDropSource));
    EXPECT_EQ(vptr + sizeof(IDataObject*) + sizeof(CPIMNotifyClass*) + 2 * sizeof(UINT) + sizeof(DWORD) + sizeof(LONG),
              sizeof(CPIMDropTarget));
    EXPECT_EQ(vptr, sizeof(CPIMNotifyClass));
}

TEST(DataObject, SetDataTakesTheRecord)
{
    CPIMDropData record;
    record.format = PIMDROP_BITMAP | PIMDROP_TEXT;
    // Not a real bitmap. The number does no harm because the format has two bits set, so the
    // object does not take the handle.
    record.bitmap = reinterpret_cast<HBITMAP>(0x1234);
    record.text = "abc";
    CPIMDataObject data;
    data.AddRef();   // on the stack: keep Release from deleting it
    data.SetData(&record);
    // The flag is set in the caller's own record, which tells the source that its data was
    // accepted.
    EXPECT_TRUE(record.taken);
    FORMATETC bitmap = Fmt(CF_BITMAP, TYMED_GDI);
    EXPECT_EQ(DV_E_FORMATETC, data.QueryGetData(&bitmap)) << "a bitmap is taken only with format exactly 0x08";
    FORMATETC text = Fmt(CF_TEXT);
    EXPECT_EQ(S_OK, data.QueryGetData(&text));
}

TEST(DataObject, EnumeratesItsFormatsInOrder)
{
    PIMImageRecord picture = {};
    std::strcpy(picture.path, "C:\\p.jpg");
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    struct Case {
        DWORD offer;
        std::vector<UINT> formats;
    };
    // The order is fixed and does not follow the bit values. With 0x1FF all bits are set, yet the
    // bitmap is missing because it needs its bit alone, and the file list because no shell object
    // was made.
    const Case cases[] = {
        {PIMDROP_TEXT, {CF_TEXT}},
        {PIMDROP_CLIPBORD | PIMDROP_IMAGE, {CfClipBord(), CfImage()}},
        {PIMDROP_BITMAP, {CF_BITMAP}},
        {PIMDROP_HDROP, {}},   // no shell object: nothing to offer
        {0x1FF, {CfClipBord(), CfImage(), CfCab(), CfBramwick(), CF_TEXT}},
    };
    for (const Case& c : cases) {
        CPIMDropData record;
        record.format = c.offer;
        record.image = &picture;
        record.bitmap = bitmap;
        CPIMDataObject* data = Offer(record);
        data->AddRef();
        IEnumFORMATETC* e = nullptr;
        ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &e));
        std::vector<UINT> got;
        FORMATETC f;
        ULONG fetched = 0;
        // One format is fetched at a time until the enumerator answers S_FALSE at its end.
        while (e->Next(1, &f, &fetched) == S_OK) {
            got.push_back(f.cfFormat);
            EXPECT_EQ(static_cast<DWORD>(f.cfFormat == CF_BITMAP ? TYMED_GDI : TYMED_HGLOBAL), f.tymed);
            EXPECT_EQ(static_cast<DWORD>(DVASPECT_CONTENT), f.dwAspect);
            EXPECT_EQ(-1, f.lindex);
        }
        EXPECT_EQ(c.formats, got) << std::hex << c.offer;
        e->Release();
        // Only the formats that can be read are listed; asking for those that can be set is
        // refused.
        EXPECT_EQ(E_NOTIMPL, data->EnumFormatEtc(DATADIR_SET, &e));
        data->Release();
    }
    DeleteObject(bitmap);
}

// Walks one list of three formats through its edges: short reads, skipping to and past the end,
// and a copy made halfway.
TEST(DataObject, EnumeratorNextSkipAndClone)
{
    FORMATETC formats[3] = {Fmt(1), Fmt(2), Fmt(3)};
    auto* e = new CPIMEnumFormatEtc(3, formats);
    FORMATETC out[4];
    ULONG fetched = 9;
    // The count may be left out only when a single item is asked for, because otherwise the caller
    // could not tell how many it got.
    EXPECT_EQ(E_POINTER, e->Next(2, out, nullptr));
    EXPECT_EQ(S_OK, e->Next(1, out, nullptr));
    EXPECT_EQ(1u, out[0].cfFormat);
    // One of the three is already taken, so a request for four gives the two that are left, with
    // S_FALSE and a count of 2.
    EXPECT_EQ(S_FALSE, e->Next(4, out, &fetched));
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(3u, out[1].cfFormat);
    EXPECT_EQ(S_OK, e->Reset());
    EXPECT_EQ(S_OK, e->Skip(3)) << "to exactly the end";
    EXPECT_EQ(S_FALSE, e->Next(1, out, &fetched));
    EXPECT_EQ(0u, fetched);
    e->Reset();
    // Skipping past the end stops at the end, so the next read finds nothing until a Reset.
    EXPECT_EQ(S_FALSE, e->Skip(5));
    EXPECT_EQ(S_FALSE, e->Next(1, out, &fetched));
    e->Reset();
    e->Skip(1);
    IEnumFORMATETC* copy = nullptr;
    ASSERT_EQ(S_OK, e->Clone(&copy));
    EXPECT_EQ(S_OK, copy->Next(2, out, &fetched));
    EXPECT_EQ(2u, out[0].cfFormat) << "the clone keeps the position";
    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    // The clone starts with one reference and the query adds a second, so this release leaves 1
    // and the clone lives until its own release below. The data object differs: it starts at none.
    EXPECT_EQ(1u, unknown->Release());
    EXPECT_EQ(E_NOINTERFACE, copy->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(nullptr, unknown);
    EXPECT_EQ(0u, copy->Release());
    EXPECT_EQ(0u, e->Release());
}

TEST(DataObject, QueryGetDataByFormatAspectAndMedium)
{
    PIMImageRecord picture = {};
    CPIMDropData record;
    record.format = PIMDROP_CLIPBORD | PIMDROP_IMAGE | PIMDROP_TEXT;
    record.image = &picture;
    CPIMDataObject* data = Offer(record);
    data->AddRef();
    struct Case {
        UINT cf;
        DWORD tymed;
        DWORD aspect;
        HRESULT result;
    };
    // The medium is a set of bits, and one shared bit is enough: memory or stream passes, stream
    // alone does not. The picture format is the exception that ignores both aspect and medium.
    const Case cases[] = {
        {CfClipBord(), TYMED_HGLOBAL, DVASPECT_CONTENT, S_OK},
        {CfClipBord(), TYMED_HGLOBAL | TYMED_ISTREAM, DVASPECT_CONTENT, S_OK},
        {CfClipBord(), TYMED_ISTREAM, DVASPECT_CONTENT, DV_E_FORMATETC},
        {CfClipBord(), TYMED_HGLOBAL, DVASPECT_ICON, DV_E_FORMATETC},
        {CfImage(), TYMED_ISTREAM, DVASPECT_ICON, S_OK},   // any aspect and medium
        {CF_TEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, S_OK},
        {CfCab(), TYMED_HGLOBAL, DVASPECT_CONTENT, DV_E_FORMATETC},   // not offered
        {CF_HDROP, TYMED_HGLOBAL, DVASPECT_CONTENT, DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        FORMATETC f = Fmt(c.cf, c.tymed, c.aspect);
        EXPECT_EQ(c.result, data->QueryGetData(&f)) << c.cf << " " << c.tymed << " " << c.aspect;
    }
    FORMATETC out = Fmt(CF_TEXT);
    // A stray pointer, there to show that the call clears the target device even though it returns
    // E_NOTIMPL.
    out.ptd = reinterpret_cast<DVTARGETDEVICE*>(0x10);
    EXPECT_EQ(E_NOTIMPL, data->GetCanonicalFormatEtc(&out, &out));
    EXPECT_EQ(nullptr, out.ptd);
    STGMEDIUM m = {};
    EXPECT_EQ(DV_E_FORMATETC, data->GetDataHere(&out, &m));
    EXPECT_EQ(E_NOTIMPL, data->SetData(&out, &m, FALSE));
    EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->DUnadvise(1));
    data->Release();
}

// The blocks are an exchange format between programs, so the test reads them by byte offset and
// not through the structure that wrote them. The tip identifiers are not in the block: only their
// count is, and the identifiers travel in a named file mapping.
TEST(DataObject, BlocksCarryTheirWordsAtTheirOffsets)
{
    DWORD ids[3] = {0x101, 0x202, 0x303};
    PIMImageRecord picture = {};
    std::strcpy(picture.path, "C:\\写真\\vemo.jpg");
    picture.words[0] = 11;
    picture.words[1] = 22;
    CPIMDropData record;
    record.format = PIMDROP_CLIPBORD | PIMDROP_CAB | PIMDROP_BRAMWICK | PIMDROP_IMAGE | PIMDROP_TEXT;
    record.sourceDb = 0x4321;
    record.tipCount = 3;
    record.tipIds = ids;
    record.sourceKind = 1;
    record.fileMode = 5;
    record.extraValue = 0x77;
    record.image = &picture;
    record.text = "日本語 text";
    CPIMDataObject* data = Offer(record);
    data->AddRef();

    std::vector<unsigned char> b;
    ASSERT_EQ(S_OK, Get(data, CfClipBord(), &b));
    // An assertion and not an expectation, because the reads below would run past the end of a
    // shorter block.
    ASSERT_GE(b.size(), 32u);
    // In the tip block the database is at 4, the count at 8, the source kind at 24 and the file
    // mode at 28, which makes 32 bytes.
    EXPECT_EQ(0x4321u, WordAt(b, 4));
    EXPECT_EQ(3u, WordAt(b, 8));
    EXPECT_EQ(1u, WordAt(b, 24));
    EXPECT_EQ(5u, WordAt(b, 28));
    EXPECT_EQ(0u, WordAt(b, 16));
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "VEMO Memory File Object");
    ASSERT_NE(nullptr, mapping) << "the mapping stays open for the receiver";
    // A length of zero maps the whole object.
    auto* view = static_cast<DWORD*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0x101u, view[0]);
    EXPECT_EQ(0x303u, view[2]);
    UnmapViewOfFile(view);
    CloseHandle(mapping);

    // Both kind blocks share one layout: database at 4, extra value at 20 and kind at 24.
    for (UINT cf : {CfCab(), CfBramwick()}) {
        ASSERT_EQ(S_OK, Get(data, cf, &b));
        EXPECT_EQ(0x4321u, WordAt(b, 4));
        EXPECT_EQ(0x77u, WordAt(b, 20));
        EXPECT_EQ(1u, WordAt(b, 24));
        EXPECT_EQ(0u, WordAt(b, 0));
    }
    ASSERT_EQ(S_OK, Get(data, CfImage(), &b));
    // The path takes 260 bytes, and two words of four bytes follow at 260 and 264, 268 in all.
    ASSERT_GE(b.size(), 268u);
    EXPECT_STREQ("C:\\写真\\vemo.jpg", reinterpret_cast<const char*>(b.data()));
    EXPECT_EQ(11u, WordAt(b, 260));
    EXPECT_EQ(22u, WordAt(b, 264));
    ASSERT_EQ(S_OK, Get(data, CF_TEXT, &b));
    EXPECT_STREQ("日本語 text", reinterpret_cast<const char*>(b.data()));
    EXPECT_EQ(DV_E_FORMATETC, Get(data, CF_HDROP, &b));
    EXPECT_EQ(DV_E_FORMATETC, Get(data, CfClipBord(), &b, TYMED_ISTREAM));
    data->Release();
}

TEST(DataObject, MappingsAreSizedForTheirTipsOrRefused)
{
    // 2000 identifiers of four bytes take 8000 bytes, more than one page of 4096, so a mapping
    // made for three cannot hold them.
    std::vector<DWORD> many(2000);
    for (DWORD i = 0; i < many.size(); ++i)
        many[i] = i + 1;
    DWORD few[3] = {7, 8, 9};
    CPIMDropData record;
    record.format = PIMDROP_CLIPBORD;
    record.tipCount = 3;
    record.tipIds = few;
    CPIMDataObject* data = Offer(record);
    data->AddRef();
    // Made only for its effect: the request creates the small mapping that the next one has to
    // replace.
    ASSERT_EQ(S_OK, Get(data, CfClipBord(), nullptr));
    // The same object again with 2000: its own earlier mapping goes first.
    record.tipCount = 2000;
    record.tipIds = many.data();
    data->SetData(&record);
    ASSERT_EQ(S_OK, Get(data, CfClipBord(), nullptr));
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "VEMO Memory File Object");
    auto* view = static_cast<DWORD*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(nullptr, view);
    MEMORY_BASIC_INFORMATION info;
    VirtualQuery(view, &info, sizeof info);
    // Regions are counted in whole pages, so 8000 bytes show as at least that many, never exactly.
    EXPECT_GE(info.RegionSize, 8000u);
    EXPECT_EQ(2000u, view[1999]);
    UnmapViewOfFile(view);
    CloseHandle(mapping);

    // A second live object whose mapping of the name is too small for its tips is refused
    // rather than written past the end.
    CPIMDropData small;
    small.format = PIMDROP_CLIPBORD;
    small.tipCount = 3;
    small.tipIds = few;
    CPIMDataObject* first = Offer(small);
    first->AddRef();
    data->Release();   // its 2000 go with it
    // From here the name belongs to a mapping made for three tips, which lasts as long as this
    // object does.
    ASSERT_EQ(S_OK, Get(first, CfClipBord(), nullptr));
    CPIMDataObject* second = Offer(record);
    second->AddRef();
    // Windows hands back the existing mapping when the name is taken, at its old size, so 8000
    // bytes would not fit into it.
    EXPECT_EQ(E_OUTOFMEMORY, Get(second, CfClipBord(), nullptr));
    // The name disappears with the last handle to the mapping, and the second object can then make
    // one of the right size.
    first->Release();
    EXPECT_EQ(S_OK, Get(second, CfClipBord(), nullptr)) << "once the other has gone";
    second->Release();
}

TEST(DataObject, BitmapsAreHandedOutAsCopies)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    ReleaseDC(nullptr, screen);
    CPIMDropData record;
    record.format = PIMDROP_BITMAP;
    record.bitmap = bitmap;
    CPIMDataObject* data = Offer(record);
    data->AddRef();
    FORMATETC f = Fmt(CF_BITMAP, TYMED_GDI);
    STGMEDIUM m = {};
    ASSERT_EQ(S_OK, data->GetData(&f, &m));
    EXPECT_EQ(static_cast<DWORD>(TYMED_GDI), m.tymed);
    // Releasing the medium deletes the bitmap in it, so handing out the source's own handle would
    // destroy the source's picture.
    EXPECT_NE(bitmap, m.hBitmap);
    BITMAP bm;
    // GetObject returns the number of bytes it wrote, so a full structure shows that the handle is
    // a living bitmap.
    ASSERT_EQ(static_cast<int>(sizeof bm), GetObjectA(m.hBitmap, sizeof bm, &bm));
    EXPECT_EQ(3, bm.bmWidth);
    ReleaseStgMedium(&m);
    EXPECT_EQ(static_cast<int>(sizeof bm), GetObjectA(bitmap, sizeof bm, &bm)) << "the source's bitmap survives";
    data->Release();
    // The object only borrows the bitmap it is given, so the test deletes it, after the object is
    // gone.
    DeleteObject(bitmap);
}

TEST(DataObject, EveryBlockRoundTripsThroughTheClipboard)
{
    DWORD ids[2] = {41, 42};
    PIMImageRecord picture = {};
    std::strcpy(picture.path, "C:\\a.bmp");
    picture.words[1] = 6;
    CPIMDropData record;
    record.format = PIMDROP_CLIPBORD | PIMDROP_CAB | PIMDROP_BRAMWICK | PIMDROP_IMAGE | PIMDROP_TEXT;
    record.sourceDb = 12;
    record.tipCount = 2;
    record.tipIds = ids;
    record.sourceKind = 3;
    record.extraValue = 4;
    record.image = &picture;
    record.text = "クリップ";
    CPIMDataObject* data = Offer(record);
    data->AddRef();
    ASSERT_EQ(S_OK, OleSetClipboard(data));
    IDataObject* pasted = nullptr;
    // OLE returns an object of its own in front of the clipboard, so the blocks are asked for the
    // way a pasting program would.
    ASSERT_EQ(S_OK, OleGetClipboard(&pasted));
    std::vector<unsigned char> b;
    ASSERT_EQ(S_OK, Get(pasted, CfClipBord(), &b));
    EXPECT_EQ(12u, WordAt(b, 4));
    EXPECT_EQ(2u, WordAt(b, 8));
    ASSERT_EQ(S_OK, Get(pasted, CfCab(), &b));
    EXPECT_EQ(4u, WordAt(b, 20));
    ASSERT_EQ(S_OK, Get(pasted, CfBramwick(), &b));
    EXPECT_EQ(3u, WordAt(b, 24));
    ASSERT_EQ(S_OK, Get(pasted, CfImage(), &b));
    EXPECT_STREQ("C:\\a.bmp", reinterpret_cast<const char*>(b.data()));
    EXPECT_EQ(6u, WordAt(b, 264));
    ASSERT_EQ(S_OK, Get(pasted, CF_TEXT, &b));
    EXPECT_STREQ("クリップ", reinterpret_cast<const char*>(b.data()));

    // A paste through a target reads the same tips.
    Receiver receiver;
    CPIMDropTarget target(&receiver);
    target.AddRef();
    target.SetDropFormat(PIMDROP_CLIPBORD);
    DWORD effect = DROPEFFECT_COPY;
    // A paste goes straight to Drop with no DragEnter before it, so Drop must work from the object
    // it is handed alone.
    EXPECT_EQ(S_OK, target.Drop(pasted, 0, At(1, 2), &effect));
    EXPECT_EQ((std::vector<DWORD>{41, 42}), receiver.ids);
    pasted->Release();
    // Emptying the clipboard gives up its reference; only then is the release below the last one.
    EXPECT_EQ(S_OK, OleSetClipboard(nullptr));
    data->Release();
}

TEST(DropSource, ContinueAndFeedback)
{
    CPIMDropSource source;
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT result;
    } cases[] = {
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, MK_CONTROL, DRAGDROP_S_DROP},
        {FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, source.QueryContinueDrag(c.escape, c.keys)) << c.escape << " " << c.keys;

    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source.GiveFeedback(DROPEFFECT_COPY));
    // One bit for each of 32 x 32 pixels makes 32 rows of 4 bytes. Ones in the first mask and
    // zeros in the second leave the screen unchanged, so the cursor is invisible.
    BYTE and_[32 * 4], xor_[32 * 4];
    std::memset(and_, 0xFF, sizeof and_);
    std::memset(xor_, 0, sizeof xor_);
    HCURSOR move = CreateCursor(GetModuleHandleA(nullptr), 0, 0, 32, 32, and_, xor_);
    // Each slot pairs an effect with a cursor. A slot without a cursor, or an effect without a
    // slot, falls back to the system's cursors.
    CDropCursor slots[4] = {{DROPEFFECT_COPY, nullptr}, {DROPEFFECT_MOVE, move}, {9, nullptr}, {9, nullptr}};
    source.SetDropCursor(slots);
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source.GiveFeedback(DROPEFFECT_COPY)) << "a slot without a cursor";
    EXPECT_EQ(S_OK, source.GiveFeedback(DROPEFFECT_MOVE));
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source.GiveFeedback(DROPEFFECT_LINK));
    source.SetLinkCursor();   // the cursor of the previous slots goes, each slot its own copy
    EXPECT_EQ(S_OK, source.GiveFeedback(DROPEFFECT_COPY)) << "the library's link cursor";
    // The move slot still answers with its own cursor, so SetLinkCursor replaces only part of the
    // set.
    EXPECT_EQ(S_OK, source.GiveFeedback(DROPEFFECT_MOVE));
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source.GiveFeedback(9)) << "slots without a cursor";

    IDropSource* asSource = nullptr;
    EXPECT_EQ(S_OK, source.QueryInterface(IID_IDropSource, reinterpret_cast<void**>(&asSource)));
    EXPECT_EQ(1u, asSource->Release());
    // Starts as a non-null value to show that a refused query clears the pointer.
    IUnknown* other = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(E_NOINTERFACE, source.QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&other)));
    EXPECT_EQ(nullptr, other);
}

// Runs each case through enter, over and drop on one target, as a drag would, and compares the
// effect after each step.
TEST(DropTarget, EffectsByMaskKeysAndAnswers)
{
    DWORD ids[1] = {5};
    struct Case {
        const char* what;
        DWORD offer;
        UINT mask;
        DWORD keys;
        DWORD allowed;
        DWORD enterAnswer;
        DWORD overAnswer;
        DWORD dropEffect;   // the receiver's wish at the drop
        bool take;
        DWORD overEffect;   // after DragOver
        HRESULT dropResult;
        DWORD finalEffect;
    };
    // No opinion: the target decides. Where a case gives a real answer instead, that answer is
    // what is under test.
    const DWORD D = 0xFFFFFFFF;
    const DWORD CM = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Tips move by default and are copied with Ctrl or when the source does not allow a move. Mask
    // 0x24 forces a copy even against the receiver's wish at the drop. An answer at the drag-over
    // beats the Ctrl key, while one at the enter holds for that step only. A receiver's refusal at
    // the enter also silences the drag-over, yet a drop made directly still goes through.
    const Case cases[] = {
        {"tips move", PIMDROP_CLIPBORD, 0x17, 0, CM, D, D, D, true, DROPEFFECT_MOVE, S_OK, DROPEFFECT_MOVE},
        {"tips with Ctrl", PIMDROP_CLIPBORD, 0x17, MK_CONTROL, CM, D, D, D, true, DROPEFFECT_COPY, S_OK, DROPEFFECT_COPY},
        {"tips, copy only", PIMDROP_CLIPBORD, 0x17, 0, DROPEFFECT_COPY, D, D, D, true, DROPEFFECT_COPY, S_OK,
         DROPEFFECT_COPY},
        {"tips always copied", PIMDROP_CLIPBORD, 0x24, 0, CM, D, D, DROPEFFECT_MOVE, true, DROPEFFECT_COPY, S_OK,
         DROPEFFECT_COPY},
        {"tips, receiver asks move", PIMDROP_CLIPBORD, 0x17, MK_CONTROL, CM, D, DROPEFFECT_MOVE, DROPEFFECT_MOVE, true,
         DROPEFFECT_MOVE, S_OK, DROPEFFECT_MOVE},
        {"text", PIMDROP_TEXT, 0x17, 0, CM, D, D, D, true, DROPEFFECT_MOVE, S_OK, DROPEFFECT_MOVE},
        {"cab", PIMDROP_CAB, 0x80, 0, CM, D, D, D, true, DROPEFFECT_COPY, S_OK, DROPEFFECT_COPY},
        {"bramwick", PIMDROP_BRAMWICK, 0x100, 0, CM, D, D, D, true, DROPEFFECT_COPY, S_OK, DROPEFFECT_COPY},
        {"picture", PIMDROP_IMAGE, 0x40, 0, CM, D, D, D, true, DROPEFFECT_COPY, S_OK, DROPEFFECT_COPY},
        {"not taken", PIMDROP_CLIPBORD, 0x17, 0, CM, D, D, D, false, DROPEFFECT_MOVE, DRAGDROP_S_CANCEL,
         DROPEFFECT_NONE},
        {"refused at enter", PIMDROP_TEXT, 0x17, 0, CM, 0, D, D, true, DROPEFFECT_NONE, S_OK, DROPEFFECT_MOVE},
        {"enter answers copy", PIMDROP_TEXT, 0x17, 0, CM, DROPEFFECT_COPY, D, D, true, DROPEFFECT_MOVE, S_OK,
         DROPEFFECT_MOVE},
        {"not in the mask", PIMDROP_CAB, 0x17, 0, CM, D, D, D, true, DROPEFFECT_NONE, E_INVALIDARG, DROPEFFECT_NONE},
    };
    PIMImageRecord picture = {};
    for (const Case& c : cases) {
        CPIMDropData record;
        record.format = c.offer;
        record.tipCount = 1;
        record.tipIds = ids;
        record.image = &picture;
        record.text = "t";
        int gone = 0;
        CountedData* data = new CountedData(&gone);
        data->SetData(&record);
        data->AddRef();   // the source's reference through the drag
        Receiver receiver;
        receiver.enterAnswer = c.enterAnswer;
        receiver.overAnswer = c.overAnswer;
        receiver.wantEffect = c.dropEffect;
        receiver.take = c.take;
        CPIMDropTarget* target = new CPIMDropTarget(&receiver);
        target->AddRef();
        target->SetDropFormat(c.mask);
        // The effect goes in as what the source allows and comes out as the choice, so it must be
        // set again before each call.
        DWORD effect = c.allowed;
        HRESULT enter = target->DragEnter(data, c.keys, At(10, 20), &effect);
        if (c.enterAnswer == 0) {
            EXPECT_EQ(DROPEFFECT_NONE, effect) << c.what;
        } else if (c.enterAnswer != D) {
            EXPECT_EQ(c.enterAnswer, effect) << c.what;
        }
        // Only an offer outside the mask fails the enter. A receiver that refuses still gets S_OK,
        // with no effect.
        EXPECT_EQ(c.overEffect == DROPEFFECT_NONE && c.enterAnswer != 0 ? E_INVALIDARG : S_OK, enter) << c.what;
        effect = c.allowed;
        EXPECT_EQ(S_OK, target->DragOver(c.keys, At(11, 21), &effect)) << c.what;
        EXPECT_EQ(c.overEffect, effect) << c.what;
        effect = c.allowed;
        EXPECT_EQ(c.dropResult, target->Drop(data, c.keys, At(12, 22), &effect)) << c.what;
        EXPECT_EQ(c.finalEffect, effect) << c.what;
        if (c.dropResult != E_INVALIDARG) {
            EXPECT_EQ(1, receiver.drops) << c.what;
            EXPECT_EQ(c.offer, receiver.last.format) << c.what;
            // The drop's own point, 12, and not the 11 of the drag-over before it.
            EXPECT_EQ(12, receiver.last.point.x) << c.what;
            EXPECT_EQ(c.keys, receiver.last.keyState) << c.what << ": the last drag-over's keys";
        }
        EXPECT_EQ(0, gone) << c.what << ": the source still holds it";
        data->Release();
        // The target is still alive here, so the deletion also shows that it kept no reference
        // after the drop.
        EXPECT_EQ(1, gone) << c.what;
        target->Release();
    }
}

// A file list follows its own rule for effects: the drag-over leaves the effect alone and the drop
// always reports a link. No mask is set, so the target's default one has to let file lists in.
TEST(DropTarget, AFileDropIsALinkAndBelongsToTheReceiver)
{
    FakeData data;
    data.Offer(CF_HDROP, transfer::WriteFileList({"C:\\a.txt", "C:\\b.doc"}));
    Receiver receiver;
    CPIMDropTarget target(&receiver);
    target.AddRef();
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, target.DragEnter(&data, 0, At(0, 0), &effect));
    EXPECT_EQ(DROPEFFECT_COPY | DROPEFFECT_MOVE, effect);
    ASSERT_EQ(S_OK, target.DragOver(0, At(0, 0), &effect));
    EXPECT_EQ(DROPEFFECT_COPY | DROPEFFECT_MOVE, effect) << "unchanged over a file list";
    EXPECT_EQ((std::vector<std::string>{"C:\\a.txt", "C:\\b.doc"}), receiver.files);
    EXPECT_EQ(0u, GlobalSize(data.handedOut.back())) << "the drag-over's block is released after the call";
    ASSERT_EQ(S_OK, target.Drop(&data, 0, At(0, 0), &effect));
    // A link tells the source that nothing was moved, so it has no reason to delete the files.
    EXPECT_EQ(DROPEFFECT_LINK, effect);
    EXPECT_EQ((std::vector<std::string>{"C:\\a.txt", "C:\\b.doc"}), receiver.files);
    EXPECT_EQ(0u, GlobalSize(data.handedOut.back())) << "the source's block is released";
    ASSERT_NE(0u, GlobalSize(receiver.last.fileDrop)) << "the receiver owns a block of its own";
    // The receiver must free the list it took, and here the test does so in its place.
    DragFinish(static_cast<HDROP>(receiver.last.fileDrop));
    EXPECT_EQ(1u, data.refs) << "the target kept no reference";
    // A receiver that lets go of the list itself and takes nothing: the target leaves it.
    receiver.take = false;
    receiver.freeFiles = true;
    // The receiver has cleared the field, so the target must not free the same list a second time
    // although the drop was not taken.
    EXPECT_EQ(DRAGDROP_S_CANCEL, target.Drop(&data, 0, At(0, 0), &effect));
    EXPECT_EQ(DROPEFFECT_NONE, effect);
}

// The receiver sees the tips directly in the mapped view, so the pointer in its record is good
// only during the call.
TEST(DropTarget, ViewsAndMappingsGoAfterTheCall)
{
    DWORD ids[2] = {3, 4};
    CPIMDropData record;
    record.format = PIMDROP_CLIPBORD;
    record.tipCount = 2;
    record.tipIds = ids;
    record.sourceDb = 9;
    CPIMDataObject* data = Offer(record);
    data->AddRef();
    Receiver receiver;
    CPIMDropTarget target(&receiver);
    target.AddRef();
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(S_OK, target.Drop(data, 0, At(0, 0), &effect));
    EXPECT_EQ((std::vector<DWORD>{3, 4}), receiver.ids);
    EXPECT_EQ(9, receiver.last.sourceDb);
    MEMORY_BASIC_INFORMATION info = {};
    // Asks about the address without reading it, which would fault once the view is gone.
    VirtualQuery(receiver.view, &info, sizeof info);
    EXPECT_EQ(static_cast<DWORD>(MEM_FREE), info.State) << "the view was unmapped after the call";
    data->Release();
}

TEST(DropTarget, TheDataObjectLivesThroughLeaveAndReEnter)
{
    int gone = 0;
    CountedData* data = new CountedData(&gone);
    CPIMDropData record;
    record.format = PIMDROP_TEXT;
    record.text = "x";
    data->SetData(&record);
    data->AddRef();   // what every drag of the parts does around the system's drag loop
    Receiver a, b;
    // Two targets take turns over one object, as when the mouse crosses two windows and comes
    // back.
    CPIMDropTarget first(&a), second(&b);
    first.AddRef();
    second.AddRef();
    DWORD effect = DROPEFFECT_MOVE;
    first.DragEnter(data, 0, At(0, 0), &effect);
    // Leaving gives up the target's reference. Without the one taken above, the count would fall
    // to zero here and the next enter would use a deleted object.
    first.DragLeave();
    EXPECT_EQ(0, gone);
    second.DragEnter(data, 0, At(0, 0), &effect);
    second.DragLeave();
    first.DragEnter(data, 0, At(0, 0), &effect);
    EXPECT_EQ(S_OK, first.Drop(data, 0, At(0, 0), &effect));
    // A drop ends the drag without a leave, so only the first DragLeave counts.
    EXPECT_EQ(1, a.leaves);
    EXPECT_EQ("x", std::string(a.last.text));
    EXPECT_EQ(0, gone);
    data->Release();
    EXPECT_EQ(1, gone);
}

// Data from another program may be cut short or lie about its size. Each block is offered through
// the fake source, and the drop has to fail without reaching the receiver.
TEST(DropTarget, BadBlocksAreRefusedWithNothingMoved)
{
    transfer::TipBlock tip;
    tip.count = 1000000;   // far more than any mapping holds
    std::vector<unsigned char> hugeCount(32);
    transfer::WriteTipBlock(tip, hugeCount.data());
    // The path field is filled to its last byte, with no zero to end the string.
    std::vector<unsigned char> unclosedPath(268, 'a');
    std::vector<unsigned char> badList = transfer::WriteFileList({"C:\\a"});
    badList.pop_back();   // no closing empty name
    std::vector<unsigned char> badDib(40, 0);
    badDib[0] = 40;
    badDib[4] = 100;
    badDib[8] = 100;
    badDib[12] = 1;
    // A row of 100 pixels at 24 bits takes 300 bytes, so 100 rows need 30000 beyond the header,
    // and the block holds nothing but the header.
    badDib[14] = 24;   // 100 x 100 pixels in a 40-byte block
    struct Case {
        const char* what;
        UINT cf;
        UINT mask;
        std::vector<unsigned char> block;
    };
    // Blocks of 31 and 267 bytes are each one byte short of the full 32 and 268.
    const Case cases[] = {
        {"tip block of 31 bytes", CfClipBord(), 0x04, std::vector<unsigned char>(31)},
        {"kind block of 20 bytes", CfCab(), 0x80, std::vector<unsigned char>(20)},
        {"picture block of 267 bytes", CfImage(), 0x40, std::vector<unsigned char>(267)},
        {"picture path without an end", CfImage(), 0x40, unclosedPath},
        {"file list without its end", CF_HDROP, 0x02, badList},
        {"bitmap bigger than its block", CF_DIB, 0x10, badDib},
    };
    for (const Case& c : cases) {
        FakeData data;
        data.Offer(c.cf, c.block);
        Receiver receiver;
        CPIMDropTarget target(&receiver);
        target.AddRef();
        target.SetDropFormat(c.mask);
        DWORD effect = DROPEFFECT_MOVE;
        // Entering succeeds because only the offered formats are looked at, not the contents.
        ASSERT_EQ(S_OK, target.DragEnter(&data, 0, At(0, 0), &effect)) << c.what;
        ASSERT_EQ(S_OK, target.DragOver(0, At(0, 0), &effect)) << c.what;
        EXPECT_EQ(0u, receiver.last.format) << c.what << ": nothing read at the drag-over";
        EXPECT_EQ(E_INVALIDARG, target.Drop(&data, 0, At(0, 0), &effect)) << c.what;
        // With MOVE left in place, a source would take the drop for done and delete its data.
        EXPECT_EQ(DROPEFFECT_NONE, effect) << c.what << ": the source must not delete anything";
        EXPECT_EQ(0, receiver.drops) << c.what;
        for (HGLOBAL h : data.handedOut)
            EXPECT_EQ(0u, GlobalSize(h)) << c.what << ": every block released";
    }

    // A tip block that promises more than its mapping holds is read up to the mapping.
    DWORD ids[2] = {1, 2};
    CPIMDropData record;
    record.format = PIMDROP_CLIPBORD;
    record.tipCount = 2;
    record.tipIds = ids;
    CPIMDataObject* source = Offer(record);
    source->AddRef();
    ASSERT_EQ(S_OK, Get(source, CfClipBord(), nullptr));   // makes the mapping
    FakeData data;
    // The count comes from the false block but the identifiers from the real mapping, which the
    // source object above keeps open.
    data.Offer(CfClipBord(), hugeCount);
    Receiver receiver;
    CPIMDropTarget target(&receiver);
    target.AddRef();
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(S_OK, target.Drop(&data, 0, At(0, 0), &effect));
    EXPECT_GT(receiver.ids.size(), 1u);
    // Two identifiers need one page of 4096 bytes, so at most 1024 can be read, whatever the block
    // promises. The first two are real, hence more than one.
    EXPECT_LE(receiver.ids.size(), 4096u / 4) << "no further than the view";
    // The mapping goes with its source, so the next drop finds no such name.
    source->Release();
    FakeData orphan;
    orphan.Offer(CfClipBord(), hugeCount);
    // A missing mapping does not fail the drop: the receiver is called with an empty list.
    ASSERT_EQ(S_OK, target.Drop(&orphan, 0, At(0, 0), &effect));
    EXPECT_EQ(0u, receiver.ids.size()) << "no mapping: no tips";
}

TEST(DataObject, FilesOfAFolderThroughTheShell)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process number keeps two runs at the same time from sharing a folder.
    std::string folder = std::string(temp) + "parts_files_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const char* files[] = {"Alpha.TXT", "beta.doc", "日本語.txt"};
    for (const char* f : files) {
        HANDLE h = CreateFileA((folder + "\\" + f).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
    CPIMDropData record;
    record.format = PIMDROP_HDROP;
    CPIMDataObject* data = Offer(record);
    data->AddRef();
    CStringArray names;
    // The names differ in case from those on disk. They must still be found, and the result must
    // carry the spelling of the disk. The missing one is skipped as long as others are found.
    names.Add("alpha.txt");
    names.Add("日本語.TXT");
    names.Add("missing.txt");
    ASSERT_TRUE(data->FilesToIDataObject(nullptr, folder.c_str(), names));
    FORMATETC f = Fmt(CF_HDROP);
    ASSERT_EQ(S_OK, data->QueryGetData(&f));
    STGMEDIUM m = {};
    ASSERT_EQ(S_OK, data->GetData(&f, &m));
    UINT n = DragQueryFileA(static_cast<HDROP>(m.hGlobal), 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> got;
    for (UINT i = 0; i < n; ++i) {
        char name[MAX_PATH];
        DragQueryFileA(static_cast<HDROP>(m.hGlobal), i, name, MAX_PATH);
        // Cuts off the folder and the backslash behind it, leaving the bare name.
        got.push_back(std::string(name).substr(folder.size() + 1));
    }
    ReleaseStgMedium(&m);
    // Sorted because the order in which the shell lists the files is not part of the check.
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<std::string>{"Alpha.TXT", "日本語.txt"}), got);
    CStringArray none;
    none.Add("nothing.here");
    // None of the names exists, so the call fails instead of offering an empty list.
    EXPECT_FALSE(data->FilesToIDataObject(nullptr, folder.c_str(), none));
    EXPECT_FALSE(data->FilesToIDataObject(nullptr, (folder + "\\no such folder").c_str(), names));
    EXPECT_EQ(S_OK, data->QueryGetData(&f)) << "a failure keeps the object it had";
    data->Release();
    // The files go first, since RemoveDirectory works only on an empty folder.
    for (const char* name : files)
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}
