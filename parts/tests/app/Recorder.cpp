// Stands in for a browser or mailer: writes its command line, then each argument as the C
// library splits it, one a line, to the file named by PARTS_RECORDER_OUT. The file appears
// whole (written beside it, then renamed), so a reader never sees half of it.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    char out[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("PARTS_RECORDER_OUT", out, sizeof out);
    if (n == 0 || n >= sizeof out)
        return 2;
    std::string temp = std::string(out) + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr)
        return 3;
    std::fprintf(f, "%s\n", GetCommandLineA());
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return MoveFileExA(temp.c_str(), out, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
