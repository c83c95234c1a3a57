// Writes the fuzz seed corpus: the images of the valid packets the packet tests build.
#include <cstdio>
#include <string>
#include <vector>

#include "PacketSamples.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    int n = 0;
    for (const PacketSample& sample : BuildPacketSamples()) {
        const std::string path = std::string(argv[1]) + "/" + sample.name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 1;
        std::fwrite(sample.image.data(), 1, sample.image.size(), f);
        std::fclose(f);
        ++n;
    }
    std::printf("%d seeds written\n", n);
    return 0;
}
