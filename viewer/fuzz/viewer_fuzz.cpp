// What the viewer reads of outside input, under the fuzzer. The first byte picks the reader:
//   0  a BMP file image (the copy of a selection), its rows touched where it says they lie
//   1  a dropped file list, each name then judged and taken apart as the viewer does
//   2+ the rest as one name (the byte is also the Save As filter)
#include <cstddef>
#include <cstdint>
#include <string>

#include "TransferBlocks.h"
#include "ViewerRules.h"

namespace {

void Judge(const CString& name, int filter)
{
    volatile bool link = viewer::IsShellLinkName(name);
    volatile bool picture = viewer::IsDroppablePictureName(name);
    (void)link;
    (void)picture;
    CString title = viewer::FileTitleOf(name);
    CString ext = viewer::ExtensionOf(name);
    CString saved = viewer::SaveAsPath(name, filter);
    // The pieces are parts of the name; the saved name starts with it.
    if (title.GetLength() + ext.GetLength() > name.GetLength() || saved.Left(name.GetLength()) != name)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned char* rest = data + 1;
    std::size_t left = size - 1;
    switch (data[0]) {
    case 0: {
        viewer::BmpImage image;
        if (viewer::ReadBmpFileImage(rest, left, &image)) {
            std::size_t stride = ((static_cast<std::size_t>(image.width) * image.bitCount + 31) / 32) * 4;
            std::size_t rows = static_cast<std::size_t>(image.height < 0 ? -image.height : image.height);
            volatile unsigned char last = rest[image.bitsOffset + stride * rows - 1];
            (void)last;
        }
        break;
    }
    case 1: {
        transfer::FileList list;
        if (transfer::ReadFileList(rest, left, &list)) {
            for (const std::string& n : list.names)
                Judge(CString(n.data(), static_cast<int>(n.size())), 1);
        }
        break;
    }
    default:
        Judge(CString(reinterpret_cast<const char*>(rest), static_cast<int>(left)), data[0] - 1);
        break;
    }
    return 0;
}
