// Stands in for frame_host in the video script's failure test: it accepts the settings
// step, then passes two frames on and fails, as a host that breaks mid-stream would.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    std::string savePath;
    size_t frameBytes = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--save-settings") == 0) {
            savePath = argv[i + 1];
        } else if (std::strcmp(argv[i], "--size") == 0) {
            int width = 0, height = 0;
            if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
                frameBytes = size_t(width) * size_t(height) * 4;
            }
        }
    }
    if (!savePath.empty()) {
        std::FILE *file = std::fopen(savePath.c_str(), "wb");
        if (file == nullptr) {
            return 4;
        }
        std::fputs("VideoTorvaneSettings=1\nred=24\ngreen=24\nblue=32\n", file);
        std::fclose(file);
    }
    if (frameBytes == 0) {
        return 0;
    }
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<char> frame(frameBytes);
    for (int i = 0; i < 2; ++i) {
        if (std::fread(frame.data(), 1, frameBytes, stdin) != frameBytes) {
            break;
        }
        std::fwrite(frame.data(), 1, frameBytes, stdout);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "failing_frame_host: failing after two frames, as asked\n");
    return 1;
}
