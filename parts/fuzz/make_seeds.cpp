// Writes the seed corpus of transfer_fuzz: one valid block of each kind, behind the byte
// that chooses its reader.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TransferBlocks.h"
#include "UnipictureFile.h"

namespace {

// Puts the reader byte in front of the block, the layout the fuzz target takes apart again. The
// result of fclose counts because buffered data may reach the disk only then, so a full disk can
// show up first at that point.
bool Write(const std::string& dir, const char* name, unsigned char reader, const std::vector<unsigned char>& block)
{
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f)
        return false;
    std::fputc(reader, f);
    std::fwrite(block.data(), 1, block.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_transfer_seeds DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<unsigned char> block(transfer::kTipBlockSize);
    transfer::TipBlock tip;
    tip.sourceDb = 3;
    tip.count = 2;
    tip.sourceKind = 1;
    transfer::WriteTipBlock(tip, block.data());
    // The numbers 0 to 7 passed as reader follow the order of the Reader enum in
    // transfer_fuzz.cpp. A reader inserted there shifts the later ones, and these seeds would then
    // reach the wrong code.
    bool ok = Write(dir, "tip_block", 0, block);
    transfer::KindBlock kind;
    kind.sourceDb = 4;
    kind.extraValue = 9;
    transfer::WriteKindBlock(kind, block.data());
    // Write stands before ok, so a failed file does not keep the remaining seeds from being
    // written.
    ok = Write(dir, "kind_block", 1, block) && ok;
    std::vector<unsigned char> image(transfer::kImageBlockSize);
    transfer::ImageBlock picture;
    std::strcpy(picture.path, "C:\\temp\\vemo20000229081530123.jpg");
    transfer::WriteImageBlock(picture, image.data());
    ok = Write(dir, "image_block", 2, image) && ok;
    ok = Write(dir, "file_list", 3, transfer::WriteFileList({"C:\\a.txt", "C:\\docs\\b.doc"})) && ok;
    ok = Write(dir, "text", 4, {'t', 'e', 'x', 't', 0}) && ok;
    std::vector<unsigned char> dib(40 + 8, 0);
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    ok = Write(dir, "dib", 5, dib) && ok;
    unipicture::Header header;
    header.width = 4;
    header.height = 3;
    // The text has 19 characters, and the 20th byte copied is its terminator. 29 February 2000 is
    // a real date, as 2000 is a leap year.
    std::memcpy(header.date, "2000:02:29 08:15:30", 20);
    header.imageSize = 4;
    std::vector<unsigned char> file(unipicture::kHeaderSize + 4);
    unipicture::WriteHeader(header, file.data());
    // The four image bytes are a JPEG start marker and end marker, matching imageSize 4. They sit
    // directly behind the header, so these offsets must move with kHeaderSize.
    file[64] = 0xFF;
    file[65] = 0xD8;
    file[66] = 0xFF;
    file[67] = 0xD9;
    ok = Write(dir, "picture_file", 6, file) && ok;
    const char name[] = "\x95\x5C.txt";   // a double-byte character whose trail byte is 0x5C
    // The terminator is left off, because the target takes every byte of the block as part of the
    // name: 6 bytes here.
    ok = Write(dir, "doc_name", 7, std::vector<unsigned char>(name, name + sizeof name - 1)) && ok;
    std::printf("%s\n", ok ? "8 seeds written" : "writing the seeds failed");
    return ok ? 0 : 1;
}
