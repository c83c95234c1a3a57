// Fuzz target over the readers of outside blocks and the check of document names: the first
// byte chooses the reader, the rest is the block. Whatever a reader accepts must stay inside the block and, where there
// is a writer, write back to a block that reads again to the same content.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DocTipName.h"
#include "TransferBlocks.h"
#include "UnipictureFile.h"

namespace {

// Uses abort and not assert, so that the checks also work in a build with NDEBUG, and the fuzzer
// records the input as a crash.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The order is part of the corpus format, since seeds store these numbers as their first byte.
// ReaderCount must stay last, as it is the divisor that maps a byte to a reader.
enum Reader : uint8_t { Tip, Kind, Image, Files, Text, Dib, Picture, DocName, ReaderCount };

void Fuzz(uint8_t which, const unsigned char* data, size_t size)
{
    // The remainder gives every byte value a reader: with 8 readers, 10 becomes 2, which is Image.
    switch (which % ReaderCount) {
    case Tip: {
        transfer::TipBlock block;
        if (!transfer::ReadTipBlock(data, size, &block))
            return;
        unsigned char out[transfer::kTipBlockSize];
        transfer::WriteTipBlock(block, out);
        transfer::TipBlock again;
        Check(transfer::ReadTipBlock(out, sizeof out, &again));
        Check(again.count == block.count && again.sourceDb == block.sourceDb && again.fileMode == block.fileMode &&
              again.sourceKind == block.sourceKind);
        // The count in the block is outside data and may claim more tips than fit. What TipsInView
        // grants must fit at 4 bytes a tip, so a block of 40 bytes allows at most 10.
        Check(transfer::TipsInView(block.count, size) <= size / 4);
        break;
    }
    case Kind: {
        transfer::KindBlock block;
        if (!transfer::ReadKindBlock(data, size, &block))
            return;
        unsigned char out[transfer::kTipBlockSize];
        transfer::WriteKindBlock(block, out);
        transfer::KindBlock again;
        Check(transfer::ReadKindBlock(out, sizeof out, &again) && again.extraValue == block.extraValue);
        break;
    }
    case Image: {
        transfer::ImageBlock block;
        if (!transfer::ReadImageBlock(data, size, &block))
            return;
        // The terminator must be proved first, because strcmp and strlen below would otherwise run
        // past the array.
        Check(std::memchr(block.path, 0, sizeof block.path) != nullptr);
        unsigned char out[transfer::kImageBlockSize];
        transfer::WriteImageBlock(block, out);
        transfer::ImageBlock again;
        Check(transfer::ReadImageBlock(out, sizeof out, &again));
        // A path of 259 characters is exempt from the comparison; any shorter one must come back
        // unchanged.
        Check(std::strcmp(again.path, block.path) == 0 || std::strlen(block.path) == 259);
        break;
    }
    case Files: {
        transfer::FileList list;
        if (!transfer::ReadFileList(data, size, &list))
            return;
        Check(list.Count() > 0);
        // Wide lists stop after the checks on their names, since the round trip below goes through
        // the narrow names only.
        if (list.wide) {
            for (const std::u16string& name : list.wideNames)
                Check(!name.empty() && name.size() < transfer::kMaxPath);
            return;
        }
        // A zero inside a name would end it early when the list is written, and the list read back
        // would differ.
        for (const std::string& name : list.names)
            Check(!name.empty() && name.size() < transfer::kMaxPath && name.find('\0') == std::string::npos);
        std::vector<unsigned char> out = transfer::WriteFileList(list.names);
        transfer::FileList again;
        Check(transfer::ReadFileList(out.data(), out.size(), &again) && again.names == list.names);
        break;
    }
    case Text:
        Check(transfer::TextOfBlock(data, size).size() <= size);
        break;
    case Dib:
        // The result is not used: this case only looks for reads outside the block.
        transfer::CheckPackedDib(data, size);
        break;
    case Picture: {
        unipicture::Header header;
        if (unipicture::ReadHeader(data, size, &header) != unipicture::ReadResult::Ok)
            return;
        // The offset is compared with size before the subtraction, which could otherwise wrap
        // around. With size 68 and offset 64, at most 4 image bytes are left.
        Check(header.imageOffset >= header.headerSize && header.imageOffset <= size &&
              header.imageSize <= size - header.imageOffset);
        Check(data[header.imageOffset] == 0xFF && data[header.imageOffset + 1] == 0xD8);
        unipicture::Date date;
        // A date that does not parse is acceptable. One that does must format to exactly the same
        // bytes over the whole field.
        if (unipicture::ParseDate(header.date, &date)) {
            char field[unipicture::kDateSize];
            unipicture::FormatDate(date, field);
            Check(std::memcmp(field, header.date, unipicture::kDateSize) == 0);
        }
        break;
    }
    case DocName: {
        // A name that passes never names anything outside its folder.
        const std::string name(reinterpret_cast<const char*>(data), size);
        if (!doctip::IsSafeName(name))
            return;
        // These characters can be searched for byte by byte, because 0x2F and 0x3A do not occur as
        // trail bytes of Shift-JIS characters.
        Check(name.find('/') == std::string::npos && name.find(':') == std::string::npos && name != "..");
        // A backslash needs a walk by characters, since 0x5C can be a trail byte. In 0x95 0x5C the
        // lead byte makes the loop step over the 0x5C, so only a real separator fails the check.
        for (size_t i = 0; i < name.size(); ++i) {
            if (doctip::IsLeadByte(static_cast<unsigned char>(name[i]))) {
                ++i;
                continue;
            }
            Check(name[i] != '\\');
        }
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A copy of exactly the block's size, so that any read past it is caught.
    std::vector<unsigned char> block(data + 1, data + size);
    // For an input of one byte the block is empty and its pointer may be null, so each reader must
    // cope with size 0 without touching the data.
    Fuzz(data[0], block.data(), block.size());
    return 0;
}
