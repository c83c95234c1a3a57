/*
 * Converts clipboard and drag blocks to plain structs and back, assembling numbers byte by byte so
 * that neither the block's alignment nor the machine's byte order matters. Each reader tests the
 * pointer and the size before its first load and writes to its result only once the whole block
 * has passed, so a refused block leaves the caller's struct as it was. The struct writers clear
 * the block first, which is what sets reserved bytes to 0. TipsInView and CheckPackedDib hand out
 * no data: they only bound a count, or judge whether a bitmap fits its block.
 */
#include "TransferBlocks.h"

#include <cstring>

namespace transfer {

namespace {

std::uint32_t Word(const unsigned char* p)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow
    // a signed int. Bytes 14 00 00 00 (hex) give 20.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Half(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void PutWord(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

bool ReadTipBlock(const unsigned char* data, std::size_t size, TipBlock* out)
{
    if (data == nullptr || size < kTipBlockSize)
        return false;
    out->mapping = Word(data);
    out->sourceDb = Word(data + 4);
    out->count = Word(data + 8);
    out->view = Word(data + 12);
    out->sourceKind = Word(data + 24);
    out->fileMode = Word(data + 28);
    return true;
}

void WriteTipBlock(const TipBlock& block, unsigned char out[kTipBlockSize])
{
    std::memset(out, 0, kTipBlockSize);
    PutWord(out, block.mapping);
    PutWord(out + 4, block.sourceDb);
    PutWord(out + 8, block.count);
    PutWord(out + 12, block.view);
    PutWord(out + 24, block.sourceKind);
    PutWord(out + 28, block.fileMode);
}

bool ReadKindBlock(const unsigned char* data, std::size_t size, KindBlock* out)
{
    // This format has the same 32 bytes as a tip block, hence the shared constant; words at other
    // offsets than 4, 20 and 24 are ignored.
    if (data == nullptr || size < kTipBlockSize)
        return false;
    out->sourceDb = Word(data + 4);
    out->extraValue = Word(data + 20);
    out->sourceKind = Word(data + 24);
    return true;
}

void WriteKindBlock(const KindBlock& block, unsigned char out[kTipBlockSize])
{
    std::memset(out, 0, kTipBlockSize);
    PutWord(out + 4, block.sourceDb);
    PutWord(out + 20, block.extraValue);
    PutWord(out + 24, block.sourceKind);
}

bool ReadImageBlock(const unsigned char* data, std::size_t size, ImageBlock* out)
{
    // The size test has to precede memchr, which would otherwise search beyond a short block.
    if (data == nullptr || size < kImageBlockSize || std::memchr(data, 0, kImagePathSize) == nullptr)
        return false;
    std::memcpy(out->path, data, kImagePathSize);
    out->words[0] = Word(data + kImagePathSize);
    out->words[1] = Word(data + kImagePathSize + 4);
    return true;
}

void WriteImageBlock(const ImageBlock& block, unsigned char out[kImageBlockSize])
{
    std::memset(out, 0, kImageBlockSize);
    // Only the first 259 bytes are searched and at most 259 copied, so byte 259 keeps the 0 from
    // the memset and ends even a path that has no NUL.
    const void* nul = std::memchr(block.path, 0, kImagePathSize - 1);
    std::size_t length = nul ? static_cast<const char*>(nul) - block.path : kImagePathSize - 1;
    std::memcpy(out, block.path, length);
    PutWord(out + kImagePathSize, block.words[0]);
    PutWord(out + kImagePathSize + 4, block.words[1]);
}

std::uint32_t TipsInView(std::uint32_t count, std::size_t viewBytes)
{
    // An identifier takes four bytes, and a partial one does not count: a view of 10 bytes holds
    // 2, so a count of 5 comes back as 2.
    std::size_t fits = viewBytes / 4;
    return count <= fits ? count : static_cast<std::uint32_t>(fits);
}

std::string TextOfBlock(const unsigned char* data, std::size_t size)
{
    if (data == nullptr)
        return std::string();
    const void* nul = std::memchr(data, 0, size);
    std::size_t length = nul ? static_cast<const unsigned char*>(nul) - data : size;
    return std::string(reinterpret_cast<const char*>(data), length);
}

bool ReadFileList(const unsigned char* data, std::size_t size, FileList* out)
{
    constexpr std::size_t kHeader = 20;
    if (data == nullptr || size < kHeader)
        return false;
    const std::uint32_t offset = Word(data);
    const bool wide = Word(data + 16) != 0;
    // From here on the offset lies below size, so the narrow branch's size - at cannot wrap
    // around.
    if (offset < kHeader || offset >= size)
        return false;
    FileList list;
    list.wide = wide;
    std::size_t at = offset;
    if (wide) {
        for (;;) {
            std::u16string name;
            for (;;) {
                // Two bytes are needed for a unit, so a single odd byte left at the end refuses
                // the block too.
                if (at + 2 > size)
                    return false;   // no closing empty name
                std::uint16_t unit = Half(data + at);
                at += 2;
                if (unit == 0)
                    break;
                name.push_back(static_cast<char16_t>(unit));
                // Reaching 260 units fails at once, so the longest accepted name has 259 and an
                // endless name cannot grow the string.
                if (name.size() >= kMaxPath)
                    return false;
            }
            if (name.empty())
                break;
            list.wideNames.push_back(name);
        }
    } else {
        for (;;) {
            const void* nul = std::memchr(data + at, 0, size - at);
            if (nul == nullptr)
                return false;
            std::size_t length = static_cast<const unsigned char*>(nul) - (data + at);
            if (length == 0)
                break;
            if (length >= kMaxPath)
                return false;
            list.names.emplace_back(reinterpret_cast<const char*>(data + at), length);
            at += length + 1;
            // A name may end exactly at the end of the block; without its closing empty name the
            // list is refused, and the next search always has at least one byte.
            if (at >= size)
                return false;
        }
    }
    if (list.Count() == 0)
        return false;
    *out = std::move(list);
    return true;
}

std::vector<unsigned char> WriteFileList(const std::vector<std::string>& names)
{
    std::vector<unsigned char> block(20, 0);
    // The list starts straight after the header; the wide flag at 16 stays 0, which marks the
    // names as bytes.
    PutWord(block.data(), 20);
    for (const std::string& name : names) {
        block.insert(block.end(), name.begin(), name.end());
        block.push_back(0);
    }
    // Closes the list: the single name "a" gives 20 + 2 + 1 = 23 bytes. No names give 22 bytes, a
    // block that ReadFileList refuses as empty.
    block.push_back(0);
    if (names.empty())
        block.push_back(0);
    return block;
}

bool CheckPackedDib(const unsigned char* data, std::size_t size)
{
    if (data == nullptr || size < 40)
        return false;
    const std::uint32_t headerSize = Word(data);
    const std::int32_t width = static_cast<std::int32_t>(Word(data + 4));
    const std::int32_t height = static_cast<std::int32_t>(Word(data + 8));
    const std::uint16_t planes = Half(data + 12);
    const std::uint16_t depth = Half(data + 14);
    const std::uint32_t compression = Word(data + 16);
    const std::uint32_t coloursUsed = Word(data + 32);
    if (headerSize < 40 || headerSize > 124 || headerSize > size || planes != 1)
        return false;
    // Widened before the sign changes, since the lowest 32-bit height has no positive counterpart.
    // A negative height means rows stored top to bottom.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width < 1 || width > 16384 || rows < 1 || rows > 16384)
        return false;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    std::uint64_t extra = 0;
    if (compression == 3 /* bit fields */) {
        if (depth != 16 && depth != 32)
            return false;
        if (headerSize == 40)
            extra = 12;   // the three masks follow a plain header
    } else if (compression != 0 /* plain rows */) {
        return false;
    }
    if (depth <= 8) {
        const std::uint32_t most = 1u << depth;
        if (coloursUsed > most)
            return false;
        // A colour count of 0 stands for the full table, so 8 bits a pixel need 256 entries of
        // four bytes, 1024 in all.
        extra += 4ull * (coloursUsed ? coloursUsed : most);
    } else {
        if (coloursUsed > 256)
            return false;
        extra += 4ull * coloursUsed;
    }
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, rounded up to 8
    // words or 32 bytes. Two such rows after a plain 40-byte header need 104 bytes. The sum is
    // kept in 64 bits so that it cannot wrap.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
    const std::uint64_t need = headerSize + extra + stride * static_cast<std::uint64_t>(rows);
    return need <= size;
}

}  // namespace transfer
