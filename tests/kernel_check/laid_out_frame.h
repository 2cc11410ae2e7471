#pragma once
// A case's samples laid out in memory as the filter takes them: rows with padding after
// them, top-down or bottom-up, and around the rows a known pattern that must survive.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane::check {

class LaidOutFrame {
  public:
    // height rows of samplesPerRow samples of sampleBytes each, pad bytes after each row.
    LaidOutFrame(int samplesPerRow, int height, int sampleBytes, ptrdiff_t pad, bool bottomUp);

    unsigned char *firstRow() { return storage_.data() + kGuard + firstRowOffset_; }
    ptrdiff_t stride() const { return bottomUp_ ? -rowStride_ : rowStride_; }

    void Write(const std::vector<uint16_t> &samples);
    std::vector<uint16_t> Read() const;
    // Whether every byte outside the rows' samples still holds the pattern.
    bool OnlyRowsWritten() const;

  private:
    static constexpr ptrdiff_t kGuard = 64;
    bool IsRowByte(size_t index) const;
    static unsigned char Pattern(size_t index) { return uint8_t(0xA5 ^ (index * 7)); }

    int samplesPerRow_, height_, sampleBytes_;
    ptrdiff_t rowStride_;
    bool bottomUp_;
    ptrdiff_t firstRowOffset_;
    std::vector<unsigned char> storage_;
};

} // namespace torvane::check
