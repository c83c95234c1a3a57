// The blocks of the parts library's clipboard and drag formats, read and written without
// the platform: every block that arrives by a drop or a paste is outside input, so each
// reader checks sizes and counts before anything is used, and refuses a bad block whole.
// All numbers are little-endian 32-bit words.
//
//   "Solvandra ClipBord Data" (32 bytes): 0 the source's mapping handle, 4 source database,
//       8 number of tip identifiers, 12 view address, 16-23 reserved, 24 source kind,
//       28 file mode. The identifiers travel in the mapping "VEMO Memory File Object".
//   "Solvandra Cab Data", "Solvandra Bramwick Data" (32 bytes): 4 source database,
//       20 extra value, 24 source kind; the rest reserved.
//   "VEMO_IMG" (268 bytes): 0-259 a NUL-terminated path, 260 and 264 two words.
//   CF_HDROP: a 20-byte header (offset of the list, point, non-client flag, wide flag)
//       and a list of NUL-terminated names ending in an empty name.
//   CF_DIB: a BITMAPINFOHEADER, its colour table or masks, then the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

constexpr std::size_t kTipBlockSize = 32;      // "ClipBord", "Cab", "Bramwick"
constexpr std::size_t kImageBlockSize = 268;   // "VEMO_IMG"
constexpr std::size_t kImagePathSize = 260;
constexpr std::size_t kMaxPath = 260;          // a dropped file name, its NUL included

struct TipBlock {   // "Solvandra ClipBord Data"
    std::uint32_t mapping = 0;
    std::uint32_t sourceDb = 0;
    std::uint32_t count = 0;
    std::uint32_t view = 0;
    std::uint32_t sourceKind = 0;
    std::uint32_t fileMode = 0;
};

struct KindBlock {   // "Solvandra Cab Data", "Solvandra Bramwick Data"
    std::uint32_t sourceDb = 0;
    std::uint32_t extraValue = 0;
    std::uint32_t sourceKind = 0;
};

struct ImageBlock {   // "VEMO_IMG"
    char path[kImagePathSize] = {};
    std::uint32_t words[2] = {};
};

// False for a block shorter than its format's size; longer blocks are read in their first
// bytes (the platform rounds allocations up).
bool ReadTipBlock(const unsigned char* data, std::size_t size, TipBlock* out);
void WriteTipBlock(const TipBlock& block, unsigned char out[kTipBlockSize]);   // reserved bytes 0
bool ReadKindBlock(const unsigned char* data, std::size_t size, KindBlock* out);
void WriteKindBlock(const KindBlock& block, unsigned char out[kTipBlockSize]);
// Also false when the path has no NUL within its 260 bytes.
bool ReadImageBlock(const unsigned char* data, std::size_t size, ImageBlock* out);
// The path is cut to 259 bytes and always ends in a NUL.
void WriteImageBlock(const ImageBlock& block, unsigned char out[kImageBlockSize]);

// How many tip identifiers of a block's count a mapping view of `viewBytes` really holds.
std::uint32_t TipsInView(std::uint32_t count, std::size_t viewBytes);

// The text of a CF_TEXT block: up to its first NUL, or the whole block without one.
std::string TextOfBlock(const unsigned char* data, std::size_t size);

struct FileList {
    bool wide = false;
    std::vector<std::string> names;         // the names of a narrow list, as bytes
    std::vector<std::u16string> wideNames;  // the names of a wide list
    std::size_t Count() const { return wide ? wideNames.size() : names.size(); }
};

// A CF_HDROP block: the list must start inside the block after its header, be closed by
// an empty name before the block ends, and every name must be shorter than 260 (bytes or
// UTF-16 units). An empty list is refused too.
bool ReadFileList(const unsigned char* data, std::size_t size, FileList* out);
// A narrow CF_HDROP block of the names (a header with point 0, 0).
std::vector<unsigned char> WriteFileList(const std::vector<std::string>& names);

// A CF_DIB block: a header of 40 to 124 bytes, sides of 1 to 16384, one plane, a bit depth
// of 1, 4, 8, 16, 24 or 32, plain or bit-field rows, and its colour table and rows inside
// the block.
bool CheckPackedDib(const unsigned char* data, std::size_t size);

}  // namespace transfer
