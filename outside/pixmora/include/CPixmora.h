// CPixmora: the image library (pixmora.dll). One object holds one picture as a 24-bit
// device-independent bitmap (a DIB section, bottom-up), read from a BMP, JPEG or picture
// file (".upf") and written back to any of them.
//
// Calling convention: a C++ class of the class library's kind, exported whole (members,
// virtual table, run-time class "CPixmora"); members use the compiler's default member
// convention (thiscall). The inline accessors below are compiled by the callers, so the
// member layout is part of this header's contract.
//
// Formats:
//  - BMP and JPEG through the platform's imaging codecs (Windows Imaging Component). Any
//    bit depth the codec reads is turned into 24 bits; a picture with a colour table keeps
//    its colours as its palette, any other gets the halftone palette.
//  - The picture file: a 64-byte header with the shooting date, then one JPEG image; its
//    layout is written down in UnipictureFile.h. The header is the UNIPICTURE record.
// The format of a file to read is told by its first bytes, never by its name; the format
// of a file to write by its extension (".bmp", ".jpg", ".jpeg", ".upf", any case).
// Pictures are at most 16384 pixels on a side and 40,000,000 pixels in all; files to read
// at most 64 MiB.
//
// The object needs COM for the codecs: each call that reads or writes a picture
// initialises COM for the calling thread for its own duration (a thread in either kind of
// apartment is fine).
//
// Picture and rectangles: after a successful Load the object holds the bitmap
// (m_hBitmap, owned: the destructor and the next Load free it), its palette, and the
// rectangle (0, 0, width, height) in all three size members; the path members hold the
// file read (both empty after Load from bits). A failed Load leaves the object as it was.
#pragma once

#include <windows.h>

#include "CGdiObject.h"
#include "CObject.h"
#include "CRect.h"
#include "CString.h"

#if defined(PIXMORA_BUILD)
#  define PIXMORA_API __declspec(dllexport)
#else
#  define PIXMORA_API __declspec(dllimport)
#endif

// The picture record of a picture file: its 64-byte header, as in UnipictureFile.h. The
// shooting date is the 20 bytes at offset 20 (`date`).
struct UNIPICTURE {
    char signature[8];
    DWORD headerSize;
    DWORD width;
    DWORD height;
    char date[20];
    DWORD imageOffset;
    DWORD imageSize;
    BYTE reserved[16];
};

// The formats of Save to memory.
enum ImageFormat {
    PIXMORA_FORMAT_BMP = 0,    // a BMP file image
    PIXMORA_FORMAT_JPEG = 1,   // a JPEG file image
    PIXMORA_FORMAT_UPF = 2,    // a picture-file image
};

class PIXMORA_API CPixmora : public CObject {
    DECLARE_DYNAMIC(CPixmora)
public:
    CPixmora();
    ~CPixmora() override;
    CPixmora(const CPixmora&) = delete;
    CPixmora& operator=(const CPixmora&) = delete;

    // Reads a picture file (full path); the bitmap handle, NULL when the file cannot be
    // read or is no picture of the three formats.
    virtual HBITMAP Load(const char* path);
    // A packed DIB: `header` followed by its colour table (for 8 bits or less) and `bits`
    // the pixel rows. Any bit depth the platform draws is taken. The bitmap handle, NULL
    // for a header that is not a plain BITMAPINFOHEADER of a sensible size.
    virtual HBITMAP Load(void* bits, BITMAPINFOHEADER* header);
    // Reads the picture and makes it no larger than the box: with keepAspect 1 it keeps its
    // proportions (and a picture that fits stays as it is), with 0 it fills the box. The
    // result becomes the object's picture (owned, as after Load); NULL on failure.
    virtual HBITMAP LoadThumbNail(const char* path, CRect box, int keepAspect);
    // The part of the picture inside `rect` (picture coordinates, clipped to the picture;
    // an empty rectangle means the whole picture) as a file image in a movable global
    // block: format 0 a BMP file (BITMAPINFOHEADER at byte 14, the bits at bfOffBits),
    // 1 JPEG, 2 a picture file. The caller frees the block; NULL without a picture, for a
    // rectangle outside it, an unknown format or when the codec fails.
    virtual HGLOBAL Save(CRect rect, ImageFormat format);
    // The same part written to `path`, the format by the name's extension. Reserved is 0.
    // TRUE when the whole file was written; on failure no partial file is left behind.
    virtual BOOL Save(const char* path, CRect rect, long reserved);

    // Draws the picture with its top-left at the DC's origin, stretched to `size` divided
    // by the two divisors (callers pass 1, 1: the size as given; values below 1 count as
    // 1). FALSE without a picture.
    BOOL Draw(HDC hdc, CSize size, int xDivisor, int yDivisor);
    // which 1: the picture's rectangle (m_Size); any other value: its real size
    // (m_RealSize). Width is right - left.
    void GetSize(CRect& rect, int which);
    // The bounds a face rectangle must stay inside (m_FirstSize).
    void GetFirstSize(CRect& rect);
    // The rectangle of a face whose nose is at `point` (picture coordinates): a box a
    // quarter of the picture's shorter side wide and a third taller than wide, centred on
    // the point; it is not clipped to the bounds.
    CRect GetFaceRect(CPoint point);
    // TRUE when the picture came from a picture file; the record then receives its header.
    BOOL GetUnipictureData(UNIPICTURE* record);
    // The shooting date of a 20-byte date field (the record's `date`); a field without a
    // valid date gives wYear 0 (and FALSE).
    BOOL UPFToSys(char* dateField, SYSTEMTIME* time);

    // Accessors the callers compile.
    CString GetSavePath() const { return m_SavePathName; }
    CString GetImagePath() const { return m_PathName; }
    CPalette* GetPalette() { return &m_Palette; }
    void SetFirstSize(CRect rect) { m_FirstSize = rect; }
    void SetRealSize(CRect rect) { m_RealSize = rect; }
    void SetSize(CRect rect) { m_Size = rect; }
    void SetPathName(const char* path) { m_PathName = path; }
    void SetSavePathName(const char* path) { m_SavePathName = path; }

    // The picture: a 24-bit bottom-up DIB section, NULL when none is loaded.
    HBITMAP m_hBitmap;

protected:
    friend struct PixmoraAccess;
    CPalette m_Palette;
    CRect m_FirstSize;
    CRect m_RealSize;
    CRect m_Size;
    CString m_PathName;
    CString m_SavePathName;
    BOOL m_bUnipicture;
    UNIPICTURE m_Unipicture;
    void* m_pBits;        // the DIB section's rows
};
