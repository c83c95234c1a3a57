/*
 * Loads BMP, JPEG and picture files, or a DIB in memory, into a bottom-up 24-bit DIB section, and
 * draws it, shrinks it or saves a part of it. Each load builds a local Picture first and hands it
 * to PixmoraAccess::Adopt only when it is complete, so a failed load leaves the object's former
 * picture in place. Saving goes the other way: EncodePart cuts top-down rows out of the pixels and
 * encodes them in memory, and the two Save methods copy the result to a global block or a file.
 * m_pBits points into the memory of m_hBitmap, so the two must change together.
 */
#include "CPixmora.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "AfxOle.h"
#include "UnipictureFile.h"

// DecodeFile copies the first 64 bytes of a file straight into a UNIPICTURE, so any padding or
// added field would shift what callers read.
static_assert(sizeof(UNIPICTURE) == unipicture::kHeaderSize, "the record is the file's header");
static_assert(offsetof(UNIPICTURE, date) == unipicture::kDateOffset, "the date field lies at byte 20");

namespace {

// 67108864 bytes, which also lets a file's length fit the DWORD that ReadFile takes.
constexpr DWORD kMaxFileBytes = 64u << 20;
// Bounds the memory for pixels, about 120 MB at three bytes each. The side limit alone would admit
// 16384 x 16384, some 268 million pixels.
constexpr unsigned long long kMaxPixels = 40000000ull;

// Releases a COM interface when it goes out of scope.
template <class T>
class Ref {
public:
    Ref() = default;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    // A copy would release the same reference twice.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Serves as the out parameter of COM calls and does not release a pointer already held, so it
    // is meant for a Ref that is still empty. Assigning through it, as with NewFactory, hands the
    // reference over without an AddRef.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    T* get() const { return p; }

private:
    T* p = nullptr;
};

// The returned pointer carries one reference that the caller must release. COM must already be
// initialised on the thread.
IWICImagingFactory* NewFactory()
{
    IWICImagingFactory* factory = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory))))
        return nullptr;
    return factory;
}

// Rounds a row of three-byte pixels up to a multiple of four, as DIB rows require: width 5 gives
// 15 + 3 = 18, cut down to 16.
int Stride(int width) { return (width * 3 + 3) & ~3; }

// Takes wide integers so that a UINT from WIC or a negated height arrives unchanged. 8000 x 5000
// is exactly 40000000 pixels and passes; 8000 x 5001 does not. Passing sizes also keep the int
// arithmetic in Stride far from overflow.
bool SensibleSize(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= unipicture::kMaxSide && height <= unipicture::kMaxSide &&
           static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) <= kMaxPixels;
}

// A picture being made, before it replaces the object's.
struct Picture {
    HBITMAP bitmap = nullptr;
    // Belongs to the bitmap and becomes invalid when the bitmap is deleted; it is never freed by
    // itself.
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    std::vector<PALETTEENTRY> colours;   // empty: the halftone palette
    bool unipicture = false;
    // Holds file data only when unipicture is true, and zeros otherwise.
    UNIPICTURE record = {};

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture()
    {
        if (bitmap)
            ::DeleteObject(bitmap);
    }
    // Ends this object's ownership, so the destructor no longer deletes the handle and the
    // receiver must.
    HBITMAP Release()
    {
        HBITMAP h = bitmap;
        bitmap = nullptr;
        return h;
    }
};

BITMAPINFOHEADER Header24(int width, int height)
{
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;   // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(Stride(width)) * static_cast<DWORD>(height);
    return h;
}

bool NewDib(Picture& pic, int width, int height)
{
    BITMAPINFOHEADER h = Header24(width, height);
    // The bare header can stand in for a BITMAPINFO because a 24-bit BI_RGB image needs no colour
    // table.
    pic.bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &pic.bits, nullptr, 0);
    if (!pic.bitmap)
        return false;
    pic.width = width;
    pic.height = height;
    return true;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& out)
{
    if (path == nullptr || *path == '\0')
        return false;
    // Other readers are tolerated, but the open fails while another program has the file open for
    // writing.
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    LARGE_INTEGER size = {};
    // An empty file counts as a failure, as does one above the limit.
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxFileBytes) {
        // Caught here so that the handle is still closed when memory runs out.
        try {
            out.resize(static_cast<std::size_t>(size.QuadPart));
            DWORD read = 0;
            // A read that returns fewer bytes than the file's length is a failure too.
            ok = ::ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr) && read == out.size();
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ::CloseHandle(file);
    return ok;
}

bool IsIndexed(const WICPixelFormatGUID& f)
{
    return IsEqualGUID(f, GUID_WICPixelFormat1bppIndexed) || IsEqualGUID(f, GUID_WICPixelFormat2bppIndexed) ||
           IsEqualGUID(f, GUID_WICPixelFormat4bppIndexed) || IsEqualGUID(f, GUID_WICPixelFormat8bppIndexed);
}

// Decodes one BMP or JPEG image held in memory into a 24-bit picture; the container must
// be the one expected.
bool Decode(const unsigned char* data, std::size_t size, const GUID& container, Picture& pic)
{
    Ref<IWICImagingFactory> factory;
    *&factory = NewFactory();
    if (!factory)
        return false;
    Ref<IWICStream> stream;
    // The stream reads from the caller's buffer without copying it, so data must stay alive until
    // the decoder and frame are released at the end of this function.
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
        return false;
    Ref<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)))
        return false;
    // WIC picks the decoder from the content. Comparing the container keeps other formats it knows
    // from coming in under the expected one.
    GUID found = {};
    if (FAILED(decoder->GetContainerFormat(&found)) || !IsEqualGUID(found, container))
        return false;
    Ref<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
        !SensibleSize(width, height))
        return false;
    WICPixelFormatGUID format = {};
    // The palette is optional: if any step here fails, colours stays empty and Adopt falls back to
    // the halftone palette, while the pixels still load.
    if (SUCCEEDED(frame->GetPixelFormat(&format)) && IsIndexed(format)) {
        Ref<IWICPalette> palette;
        UINT count = 0;
        if (SUCCEEDED(factory->CreatePalette(&palette)) && SUCCEEDED(frame->CopyPalette(palette.get())) &&
            SUCCEEDED(palette->GetColorCount(&count)) && count > 0 && count <= 256) {
            WICColor colours[256];
            UINT got = 0;
            if (SUCCEEDED(palette->GetColors(count, colours, &got))) {
                for (UINT i = 0; i < got; ++i) {
                    // A WICColor is 0xAARRGGBB, so 0xFF102030 gives red 0x10, green 0x20 and blue
                    // 0x30; the alpha is dropped.
                    WICColor c = colours[i];
                    pic.colours.push_back({static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
                }
            }
        }
    }
    // Every source format converts to 32 bits (not all convert to 24), which are packed here.
    Ref<IWICBitmapSource> converted;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), &converted)))
        return false;
    // A failure after this point needs no cleanup here, since the Picture's destructor deletes the
    // bitmap.
    if (!NewDib(pic, static_cast<int>(width), static_cast<int>(height)))
        return false;
    // Rows come top-down; the DIB keeps them bottom-up.
    const int stride = Stride(pic.width);
    auto* bits = static_cast<BYTE*>(pic.bits);
    // One row at a time is converted, so the 32-bit form of the whole image is never held in this
    // buffer.
    std::vector<BYTE> row32(static_cast<std::size_t>(pic.width) * 4);
    for (int y = 0; y < pic.height; ++y) {
        WICRect row = {0, y, pic.width, 1};
        if (FAILED(converted->CopyPixels(&row, static_cast<UINT>(row32.size()), static_cast<UINT>(row32.size()),
                                         row32.data())))
            return false;
        // In a picture three rows high, row 0 goes to stored row 2 and row 2 to stored row 0.
        BYTE* to = bits + static_cast<std::size_t>(pic.height - 1 - y) * stride;
        for (int x = 0; x < pic.width; ++x) {
            // Both layouts put blue first, so the bytes copy in order. Alpha is left out without
            // blending.
            to[x * 3] = row32[x * 4];
            to[x * 3 + 1] = row32[x * 4 + 1];
            to[x * 3 + 2] = row32[x * 4 + 2];
        }
    }
    return true;
}

// The leading bytes choose the format, never the file's extension. Whatever starts with neither BM
// nor FF D8 has to pass ReadHeader.
bool DecodeFile(const std::vector<unsigned char>& data, Picture& pic)
{
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        return Decode(data.data(), data.size(), GUID_ContainerFormatBmp, pic);
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return Decode(data.data(), data.size(), GUID_ContainerFormatJpeg, pic);
    unipicture::Header header;
    if (unipicture::ReadHeader(data.data(), data.size(), &header) != unipicture::ReadResult::Ok)
        return false;
    // ReadHeader has shown that this range lies inside data.
    if (!Decode(data.data() + header.imageOffset, header.imageSize, GUID_ContainerFormatJpeg, pic))
        return false;
    pic.unipicture = true;
    // Copies the header bytes as they stand, reserved ones included. At least 64 bytes exist, or
    // ReadHeader would have failed.
    std::memcpy(&pic.record, data.data(), sizeof pic.record);
    return true;
}

// The rows of `rect` of a picture, top-down, each padded to four bytes.
std::vector<BYTE> TopDownRows(const void* bits, int width, int height, const CRect& rect)
{
    const int srcStride = Stride(width);
    const int w = rect.Width();
    const int dstStride = Stride(w);
    // Zero-filled, so the padding bytes of each row have a fixed value.
    std::vector<BYTE> out(static_cast<std::size_t>(dstStride) * rect.Height());
    const auto* src = static_cast<const BYTE*>(bits);
    for (int y = rect.top; y < rect.bottom; ++y) {
        // Turns a top-down row number into a stored one: with height 10, row 2 is stored row 7.
        // The rectangle must lie inside the picture, which PartToSave sees to.
        const BYTE* from = src + static_cast<std::size_t>(height - 1 - y) * srcStride + rect.left * 3;
        std::memcpy(out.data() + static_cast<std::size_t>(y - rect.top) * dstStride, from, static_cast<std::size_t>(w) * 3);
    }
    return out;
}

// Encodes rows (top-down, 24-bit) in a BMP or JPEG container into bytes.
bool Encode(const GUID& container, const std::vector<BYTE>& rows, int width, int height, std::vector<BYTE>& out)
{
    Ref<IWICImagingFactory> factory;
    *&factory = NewFactory();
    if (!factory)
        return false;
    Ref<IStream> stream;
    // TRUE makes the stream free its memory on release, which is why the bytes are copied out
    // before returning.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return false;
    Ref<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
        return false;
    Ref<IWICBitmapFrameEncode> frame;
    Ref<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(&frame, &options)))
        return false;
    // The option has to be written before the frame's Initialize, which is where the property bag
    // is read.
    if (IsEqualGUID(container, GUID_ContainerFormatJpeg) && options) {
        PROPBAG2 name = {};
        name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value;
        ::VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = 0.92f;
        options->Write(1, &name, &value);   // a codec without the option keeps its own
    }
    // SetPixelFormat may replace this with the nearest format the codec supports. Any change is
    // refused, because the rows hold blue, green and red bytes and would be misread.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->Initialize(options.get())) || FAILED(frame->SetSize(width, height)) ||
        FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
        return false;
    // The frame must be committed before the encoder, and the stream holds a complete file only
    // after both.
    if (FAILED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(Stride(width)),
                                  static_cast<UINT>(rows.size()), const_cast<BYTE*>(rows.data()))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;
    STATSTG stat = {};
    HGLOBAL memory = nullptr;
    // The memory block can be larger than the data written, so the length comes from Stat and not
    // from GlobalSize.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(::GetHGlobalFromStream(stream.get(), &memory)) ||
        stat.cbSize.QuadPart == 0 || stat.cbSize.QuadPart > ::GlobalSize(memory))
        return false;
    const void* p = ::GlobalLock(memory);
    if (!p)
        return false;
    out.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + stat.cbSize.QuadPart);
    ::GlobalUnlock(memory);
    return true;
}

bool ExtensionIs(const char* path, const char* ext)
{
    // A dot counts only after the last backslash, so "a.bmp\x" has no extension. Case is ignored:
    // ".BMP" matches ".bmp".
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '\\');
    return dot && (!slash || dot > slash) && ::lstrcmpiA(dot, ext) == 0;
}

bool WriteWholeFile(const char* path, const std::vector<BYTE>& data)
{
    // CREATE_ALWAYS empties an existing file at once, so callers must have the full data ready
    // beforehand.
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) && written == data.size();
    // CloseHandle stands first so that it runs even after a failed write. Its own failure counts
    // as well, and the incomplete file is then deleted.
    ok = ::CloseHandle(file) && ok;
    if (!ok)
        ::DeleteFileA(path);
    return ok;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPixmora, CObject)

CPixmora::CPixmora() : m_hBitmap(nullptr), m_bUnipicture(FALSE), m_Unipicture(), m_pBits(nullptr) {}

CPixmora::~CPixmora()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

// Takes over a made picture: frees the previous one, sets the palette, sizes, record and
// paths (empty for a picture that came from no file).
struct PixmoraAccess {
    static HBITMAP Adopt(CPixmora& self, Picture& pic, const char* path);
};

HBITMAP PixmoraAccess::Adopt(CPixmora& self, Picture& pic, const char* path)
{
    // Callers reach this point only with a finished picture. Handles got from an earlier load
    // become invalid here.
    if (self.m_hBitmap)
        ::DeleteObject(self.m_hBitmap);
    self.m_pBits = pic.bits;
    self.m_hBitmap = pic.Release();
    self.m_bUnipicture = pic.unipicture ? TRUE : FALSE;
    self.m_Unipicture = pic.record;
    self.m_PathName = path;
    self.m_SavePathName = path;
    CPalette& palette = self.m_Palette;
    // The old palette must go before Attach gives the object a new handle.
    palette.DeleteObject();
    HPALETTE h = nullptr;
    if (!pic.colours.empty()) {
        // LOGPALETTE already contains one entry, so the buffer has room for one more than needed:
        // two colours take 12 bytes of 16.
        std::vector<BYTE> buffer(sizeof(LOGPALETTE) + pic.colours.size() * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
        log->palVersion = 0x300;
        // Fits a WORD, since both sources of colours stop at 256.
        log->palNumEntries = static_cast<WORD>(pic.colours.size());
        std::memcpy(log->palPalEntry, pic.colours.data(), pic.colours.size() * sizeof(PALETTEENTRY));
        h = ::CreatePalette(log);
    }
    // Reached both when the picture brought no colours and when CreatePalette failed.
    if (!h) {
        HDC screen = ::GetDC(nullptr);
        h = ::CreateHalftonePalette(screen);
        ::ReleaseDC(nullptr, screen);
    }
    if (h)
        palette.Attach(h);
    // The three rectangles start out equal. After LoadThumbNail they hold the thumbnail's size,
    // not that of the picture in the file.
    CRect whole(0, 0, pic.width, pic.height);
    self.m_FirstSize = whole;
    self.m_RealSize = whole;
    self.m_Size = whole;
    return self.m_hBitmap;
}

HBITMAP CPixmora::Load(const char* path)
{
    // Outlives DecodeFile, whose COM interfaces are all released before it returns.
    CComScope com;
    std::vector<unsigned char> data;
    Picture pic;
    if (!ReadWholeFile(path, data) || !DecodeFile(data, pic))
        return nullptr;
    return PixmoraAccess::Adopt(*this, pic, path);
}

HBITMAP CPixmora::Load(void* bits, BITMAPINFOHEADER* header)
{
    // The size bounds accept headers from BITMAPINFOHEADER to BITMAPV5HEADER. biSize also locates
    // the colour table further down.
    if (bits == nullptr || header == nullptr || header->biSize < sizeof(BITMAPINFOHEADER) ||
        header->biSize > sizeof(BITMAPV5HEADER) || header->biPlanes != 1)
        return nullptr;
    const long long width = header->biWidth;
    // A negative height marks top-down rows. It is widened before the sign changes, because the
    // lowest LONG has no positive counterpart.
    const long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    const WORD depth = header->biBitCount;
    if (!SensibleSize(width, height) || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return nullptr;
    if (header->biCompression != BI_RGB && !(header->biCompression == BI_BITFIELDS && (depth == 16 || depth == 32)))
        return nullptr;
    Picture pic;
    if (!NewDib(pic, static_cast<int>(width), static_cast<int>(height)))
        return nullptr;
    if (depth <= 8) {
        // Zero means a full table, so 16 entries at depth 4. A count beyond what the depth can
        // index is refused.
        DWORD count = header->biClrUsed ? header->biClrUsed : (1u << depth);
        if (count > (1u << depth))
            return nullptr;
        // The table follows the header directly, and the caller must supply all the entries
        // counted above.
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
        for (DWORD i = 0; i < count; ++i)
            pic.colours.push_back({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
    }
    HDC screen = ::GetDC(nullptr);
    // GDI converts the depth and the row order, so the result is bottom-up whatever the source
    // was. Fewer lines than the height means failure.
    int lines = ::SetDIBits(screen, pic.bitmap, 0, static_cast<UINT>(height), bits, reinterpret_cast<BITMAPINFO*>(header),
                            DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (lines != height)
        return nullptr;
    return PixmoraAccess::Adopt(*this, pic, nullptr);
}

HBITMAP CPixmora::LoadThumbNail(const char* path, CRect box, int keepAspect)
{
    const int boxW = box.Width(), boxH = box.Height();
    if (boxW <= 0 || boxH <= 0)
        return nullptr;
    CComScope com;
    std::vector<unsigned char> data;
    Picture source;
    if (!ReadWholeFile(path, data) || !DecodeFile(data, source))
        return nullptr;
    // Any keepAspect other than 1 keeps these values and stretches the picture to the whole box.
    int w = boxW, h = boxH;
    if (keepAspect == 1) {
        // A picture that fits the box keeps its size and is not enlarged.
        if (source.width <= boxW && source.height <= boxH) {
            w = source.width;
            h = source.height;
        } else if (static_cast<long long>(source.width) * boxH >= static_cast<long long>(source.height) * boxW) {
            // The width is the tighter limit. For 4000 x 3000 in a 160 x 160 box, 640000 >=
            // 480000, so w is 160 and h is 3000 * 160 / 4000 = 120.
            w = boxW;
            h = static_cast<int>(static_cast<long long>(source.height) * boxW / source.width);
        } else {
            h = boxH;
            w = static_cast<int>(static_cast<long long>(source.width) * boxH / source.height);
        }
        // The division rounds down and can reach zero: 5 x 4000 in the same box gives 5 * 160 /
        // 4000 = 0. A DIB needs at least one pixel each way.
        if (w < 1)
            w = 1;
        if (h < 1)
            h = 1;
    }
    Picture thumb;
    if (!NewDib(thumb, w, h))
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return nullptr;
    // The bitmap is selected out again before the DC is deleted, since the handle outlives this
    // function.
    HGDIOBJ old = ::SelectObject(dc, thumb.bitmap);
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    BITMAPINFOHEADER sh = Header24(source.width, source.height);
    // GDI may batch the drawing; the GdiFlush after it makes sure the pixels are in place before
    // they are read through thumb.bits.
    int drawn = ::StretchDIBits(dc, 0, 0, w, h, 0, 0, source.width, source.height, source.bits,
                                reinterpret_cast<BITMAPINFO*>(&sh), DIB_RGB_COLORS, SRCCOPY);
    ::GdiFlush();
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    if (drawn == 0 || drawn == static_cast<int>(GDI_ERROR))
        return nullptr;
    // The record stays that of the source file, so GetUnipictureData on a thumbnail reports the
    // width and height from the file's header, and a .upf saved from it keeps the date.
    thumb.colours = source.colours;
    thumb.unipicture = source.unipicture;
    thumb.record = source.record;
    return PixmoraAccess::Adopt(*this, thumb, path);
}

// The part of the picture to save, or an empty rectangle when there is none.
static CRect PartToSave(const CRect& rect, int width, int height)
{
    CRect whole(0, 0, width, height);
    // An empty rectangle asks for the whole picture, whereas one that misses the picture yields an
    // empty result and makes the save fail.
    if (rect.IsRectEmpty())
        return whole;
    CRect part;
    // Clips to the picture: (90, 70, 120, 100) on 100 x 80 becomes (90, 70, 100, 80).
    if (!part.IntersectRect(&rect, &whole))
        return CRect(0, 0, 0, 0);
    return part;
}

// The file image of a part of the picture in one of the three formats.
static bool EncodePart(HBITMAP bitmap, const void* bits, const CRect& realSize, BOOL unipictureFile,
                       const UNIPICTURE& record, const CRect& rect, int format, std::vector<BYTE>& out)
{
    if (!bitmap || !bits)
        return false;
    const CRect part = PartToSave(rect, realSize.Width(), realSize.Height());
    if (part.IsRectEmpty())
        return false;
    // Running out of memory becomes an ordinary failed save.
    try {
        std::vector<BYTE> rows = TopDownRows(bits, realSize.Width(), realSize.Height(), part);
        CComScope com;
        if (format == PIXMORA_FORMAT_BMP)
            return Encode(GUID_ContainerFormatBmp, rows, part.Width(), part.Height(), out);
        if (format == PIXMORA_FORMAT_JPEG)
            return Encode(GUID_ContainerFormatJpeg, rows, part.Width(), part.Height(), out);
        if (format != PIXMORA_FORMAT_UPF)
            return false;
        std::vector<BYTE> jpeg;
        if (!Encode(GUID_ContainerFormatJpeg, rows, part.Width(), part.Height(), jpeg))
            return false;
        // headerSize keeps its default of 64. Width and height are those of the saved part,
        // matching the JPEG behind the header.
        unipicture::Header header;
        header.width = static_cast<std::uint32_t>(part.Width());
        header.height = static_cast<std::uint32_t>(part.Height());
        unipicture::Date date;
        // The date goes through its numbers, so only a valid one is written; otherwise the field
        // stays twenty NULs. Pictures from BMP, JPEG or memory have none.
        if (unipictureFile && unipicture::ParseDate(record.date, &date))
            unipicture::FormatDate(date, header.date);
        header.imageOffset = unipicture::kHeaderSize;
        header.imageSize = static_cast<std::uint32_t>(jpeg.size());
        out.resize(unipicture::kHeaderSize);
        unipicture::WriteHeader(header, out.data());
        out.insert(out.end(), jpeg.begin(), jpeg.end());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The caller owns the returned block and frees it with GlobalFree. Its GlobalSize may exceed the
// image's length, as allocations can be rounded up.
HGLOBAL CPixmora::Save(CRect rect, ImageFormat format)
{
    std::vector<BYTE> image;
    if (!EncodePart(m_hBitmap, m_pBits, m_RealSize, m_bUnipicture, m_Unipicture, rect, format, image))
        return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, image.size());
    if (!block)
        return nullptr;
    void* p = ::GlobalLock(block);
    if (!p) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, image.data(), image.size());
    ::GlobalUnlock(block);
    return block;
}

// The extension alone picks the format, and an unknown one fails before any encoding. The last
// argument is ignored.
BOOL CPixmora::Save(const char* path, CRect rect, long)
{
    if (path == nullptr || *path == '\0')
        return FALSE;
    int format;
    if (ExtensionIs(path, ".bmp"))
        format = PIXMORA_FORMAT_BMP;
    else if (ExtensionIs(path, ".jpg") || ExtensionIs(path, ".jpeg"))
        format = PIXMORA_FORMAT_JPEG;
    else if (ExtensionIs(path, ".upf"))
        format = PIXMORA_FORMAT_UPF;
    else
        return FALSE;
    std::vector<BYTE> image;
    // Encoding finishes before the file is opened, so a failure here leaves an existing file as it
    // was.
    if (!EncodePart(m_hBitmap, m_pBits, m_RealSize, m_bUnipicture, m_Unipicture, rect, format, image))
        return FALSE;
    return WriteWholeFile(path, image) ? TRUE : FALSE;
}

BOOL CPixmora::Draw(HDC hdc, CSize size, int xDivisor, int yDivisor)
{
    if (!m_hBitmap || !m_pBits || !hdc)
        return FALSE;
    const int w = m_RealSize.Width(), h = m_RealSize.Height();
    // Divisors below 1 count as 1, which also rules out dividing by zero; a width of 200 with
    // divisor 4 draws 50 wide.
    const int cx = size.cx / (xDivisor < 1 ? 1 : xDivisor);
    const int cy = size.cy / (yDivisor < 1 ? 1 : yDivisor);
    BITMAPINFOHEADER header = Header24(w, h);
    int oldMode = ::SetStretchBltMode(hdc, COLORONCOLOR);
    // The whole picture is stretched to cx by cy at the origin, without keeping its proportions.
    int drawn = ::StretchDIBits(hdc, 0, 0, cx, cy, 0, 0, w, h, m_pBits, reinterpret_cast<BITMAPINFO*>(&header),
                                DIB_RGB_COLORS, SRCCOPY);
    // Zero means the mode could not be set, so there is nothing to restore.
    if (oldMode)
        ::SetStretchBltMode(hdc, oldMode);
    return drawn != 0 && drawn != static_cast<int>(GDI_ERROR);
}

void CPixmora::GetSize(CRect& rect, int which)
{
    // Any value other than 1 selects m_RealSize. Adopt gives both the same rectangle.
    rect = which == 1 ? m_Size : m_RealSize;
}

void CPixmora::GetFirstSize(CRect& rect)
{
    rect = m_FirstSize;
}

CRect CPixmora::GetFaceRect(CPoint point)
{
    int shorter = m_RealSize.Width() < m_RealSize.Height() ? m_RealSize.Width() : m_RealSize.Height();
    // On 640 x 480 the width is 480 / 4 = 120 and the height 160, so the point (100, 100) gives
    // (40, 20, 160, 180). The smallest result is 8 x 10. It is not clipped and may reach past the
    // picture's edges; saving clips it.
    int w = shorter / 4;
    if (w < 8)
        w = 8;
    int h = w * 4 / 3;
    int left = point.x - w / 2;
    int top = point.y - h / 2;
    return CRect(left, top, left + w, top + h);
}

BOOL CPixmora::GetUnipictureData(UNIPICTURE* record)
{
    if (!m_bUnipicture || !m_hBitmap)
        return FALSE;
    // A null record merely asks whether the picture came from a picture file.
    if (record)
        *record = m_Unipicture;
    return TRUE;
}

BOOL CPixmora::UPFToSys(char* dateField, SYSTEMTIME* time)
{
    if (time == nullptr)
        return FALSE;
    *time = SYSTEMTIME();
    unipicture::Date date;
    if (dateField == nullptr || !unipicture::ParseDate(dateField, &date))
        return FALSE;
    SYSTEMTIME st = {};
    // ParseDate has limited each number, so none is cut by the cast.
    st.wYear = static_cast<WORD>(date.year);
    st.wMonth = static_cast<WORD>(date.month);
    st.wDay = static_cast<WORD>(date.day);
    st.wHour = static_cast<WORD>(date.hour);
    st.wMinute = static_cast<WORD>(date.minute);
    st.wSecond = static_cast<WORD>(date.second);
    // The round trip checks the calendar (no 31 February) and fills in the weekday.
    FILETIME ft;
    // Years before 1601 fail here although ParseDate accepts them, because a FILETIME cannot
    // express them. The caller's time then stays zero.
    if (!::SystemTimeToFileTime(&st, &ft) || !::FileTimeToSystemTime(&ft, &st))
        return FALSE;
    *time = st;
    return TRUE;
}
