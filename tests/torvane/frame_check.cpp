// torvane_frame_check: decodes video files and compares their frames sample by sample,
// for torvane's tests.
//
//   torvane_frame_check same A B
//       every frame of B's video equals A's (same count, format and size)
//   torvane_frame_check filtered IN OUT [--mode closed|repair] [--fields on] [--threshold P=N]...
//       every frame of OUT equals the native library's output for IN's frame, run here plane
//       by plane (P: plane number; N in the plane's own units; in the repair mode a YUV
//       frame's chroma kept where its luma is); prints the samples replaced
//   torvane_frame_check chroma-with-luma A B
//       B's YUV frames differ from A's in chroma only where they differ in luma at the same
//       place; prints the chroma samples changed
//
// Exit status 0 when they match (and after --help), 1 when not, 2 for a wrong command line
// or file.
#include "command_line/option_values.h"
#include "command_line/tool_command_line.h"
#include "torvane/chroma_with_luma.h"
#include "torvane/native_filter.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Ends the whole program through std::exit, so callers need no error path after it. Status 2 keeps
// an unreadable file or a refused frame apart from status 1, which the checks return for a
// mismatch.
[[noreturn]] void Fail(const std::string &text) {
    std::fprintf(stderr, "frame_check: %s\n", text.c_str());
    std::exit(2);
}

// Every frame of a file's first video stream, decoded.
std::vector<AVFrame *> DecodeAll(const std::string &path) {
    // Starts null so that avformat_open_input allocates the context itself. The "file:" prefix
    // makes FFmpeg take the rest as a local path: a name such as "a:b.mkv" would otherwise be read
    // as protocol "a".
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
        Fail("cannot read " + path);
    }
    const AVCodec *codec = nullptr;
    // With several video streams libavformat picks the one it prefers, and sets codec to that
    // stream's decoder. A negative index means there is no video stream or no decoder for it.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0) {
        Fail("no video in " + path);
    }
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    // The stream's parameters, such as its size and codec extradata, must be in the context before
    // avcodec_open2, as some decoders cannot start without them.
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        Fail("cannot decode " + path);
    }
    std::vector<AVFrame *> frames;
    AVPacket *packet = av_packet_alloc();
    // Takes out every frame the decoder has ready. One packet may yield no frame, one or several,
    // so this runs after each packet until a negative result, such as AVERROR(EAGAIN) when the
    // decoder wants more input.
    auto receive = [&]() {
        for (;;) {
            // Each round needs a new AVFrame, because the one before it now belongs to the vector.
            // The last one allocated receives nothing and is freed before the return.
            AVFrame *frame = av_frame_alloc();
            if (avcodec_receive_frame(decoder, frame) < 0) {
                av_frame_free(&frame);
                return;
            }
            frames.push_back(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder, packet);
            receive();
        }
        // av_read_frame hands over a reference with each packet, also for streams that are skipped
        // here, so the unref stands outside the test or their data would leak.
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, and it then gives up the frames it
    // held back for reordering. Without this step the last frames of a stream with B-frames would
    // be missing from the count.
    avcodec_send_packet(decoder, nullptr);
    receive();
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    // The frames hold references to their own buffers, so they outlive the decoder freed above.
    // The caller must free each of them, which Frames does.
    return frames;
}

// The extent of one plane as Differences walks it: height rows of width units, each unit
// sampleBytes long. The unit is a sample, or a single byte for packed pixels. depth is the number
// of bits in use, so a 10-bit sample has depth 10 and sampleBytes 2.
struct PlaneBytes {
    int width = 0, height = 0, sampleBytes = 1, depth = 8;
};

// Each plane's size; every sample format here keeps whole samples in its planes.
std::vector<PlaneBytes> PlanesOf(const AVFrame &frame) {
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    std::vector<PlaneBytes> planes(size_t(av_pix_fmt_count_planes(AVPixelFormat(frame.format))));
    // Walks components, not planes, so a plane shared by two is written twice with the same
    // values. In NV12, Cb and Cr both lie in plane 1 with a step of 2, so each pair is compared as
    // one unit of 2 bytes.
    for (int c = 0; c < d->nb_components; ++c) {
        PlaneBytes &plane = planes[size_t(d->comp[c].plane)];
        // Components 1 and 2 are chroma only outside RGB, where they are colours at full size. The
        // shift rounds up, so a 63-sample-wide 4:2:0 frame has chroma planes of 32.
        const bool chroma = !(d->flags & AV_PIX_FMT_FLAG_RGB) && (c == 1 || c == 2);
        plane.width = chroma ? AV_CEIL_RSHIFT(frame.width, d->log2_chroma_w) : frame.width;
        plane.height = chroma ? AV_CEIL_RSHIFT(frame.height, d->log2_chroma_h) : frame.height;
        plane.sampleBytes = d->comp[c].step;
        plane.depth = d->comp[c].depth;
        // Each component of a packed pixel sets the width afresh above before it is multiplied
        // here, so the factors do not pile up: 64 BGRA pixels give 64 * 4 = 256 bytes, whichever
        // component comes last.
        if (!(d->flags & AV_PIX_FMT_FLAG_PLANAR) && d->nb_components > 1) {
            plane.width *= d->comp[c].step; // packed: compare bytes
            plane.sampleBytes = 1;
        }
    }
    return planes;
}

// Owns the decoded frames for as long as a check runs. Do not copy it: a copy would hold the same
// pointers, and both destructors would free them.
struct Frames {
    std::vector<AVFrame *> frames;
    explicit Frames(const std::string &path) : frames(DecodeAll(path)) {}
    ~Frames() {
        // Bound by reference because av_frame_free takes the pointer's address and sets it to
        // null.
        for (AVFrame *&frame : frames) {
            av_frame_free(&frame);
        }
    }
    size_t size() const { return frames.size(); }
    bool empty() const { return frames.empty(); }
    AVFrame *operator[](size_t i) const { return frames[i]; }
};

// Samples (bytes for packed pixels) that differ, per plane.
std::vector<long> Differences(const AVFrame &a, const AVFrame &b) {
    std::vector<long> counts;
    // The planes and their extents come from a alone, so b must have the same format and at least
    // a's size, or the reads below would leave its buffers.
    for (size_t p = 0; p < PlanesOf(a).size(); ++p) {
        const PlaneBytes plane = PlanesOf(a)[p];
        long differ = 0;
        for (int y = 0; y < plane.height; ++y) {
            // Each frame steps by its own linesize, as the two may pad their rows differently. The
            // padding is left out of the comparison, since it is no part of the picture.
            const uint8_t *ra = a.data[p] + ptrdiff_t(y) * a.linesize[p];
            const uint8_t *rb = b.data[p] + ptrdiff_t(y) * b.linesize[p];
            for (int x = 0; x < plane.width; ++x) {
                // Comparing whole units counts a sample once however many of its bytes changed:
                // going from 255 to 256 in a 10-bit plane alters both bytes but adds 1.
                differ += memcmp(ra + x * plane.sampleBytes, rb + x * plane.sampleBytes,
                                 size_t(plane.sampleBytes)) != 0;
            }
        }
        counts.push_back(differ);
    }
    return counts;
}

// Planar YUV: the luma plane and each chroma plane as a change from `in` to `out`, chroma
// placed by the format's subsampling; none for other formats.
struct YuvChanges {
    torvane::LumaChange luma{};
    std::vector<torvane::ChromaChange> chroma;
};

YuvChanges ChangesOf(const AVFrame &in, AVFrame &out) {
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(in.format));
    YuvChanges changes;
    // Lets through only formats with Y, Cb and Cr in planes of their own. NV12 fails because its
    // Cr is in plane 1, and gray because it has too few components. Callers take the empty chroma
    // list as the sign of a refused format.
    if ((d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        d->nb_components < 3 || d->comp[1].plane != 1 || d->comp[2].plane != 2) {
        return changes;
    }
    const std::vector<PlaneBytes> planes = PlanesOf(in);
    const PlaneBytes &y = planes[0];
    // The strides and pointers refer straight into both frames, so the result may be used only
    // while in and out are alive.
    changes.luma = {in.data[0], in.linesize[0], out.data[0], out.linesize[0],
                    y.width,    y.height,       y.depth};
    for (int p = 1; p <= 2; ++p) {
        const PlaneBytes &c = planes[size_t(p)];
        torvane::ChromaChange chroma{in.data[p], in.linesize[p], out.data[p], out.linesize[p],
                                     c.width,    c.height,       c.depth};
        // The shifts lead from a chroma position to its luma: with 4:2:0 both are 1, so chroma
        // column 5 lies over luma columns 10 and 11.
        chroma.shiftX = d->log2_chroma_w;
        chroma.shiftY = d->log2_chroma_h;
        changes.chroma.push_back(chroma);
    }
    return changes;
}

// The native library's output for a frame, plane by plane (a packed frame as one plane of
// 32-bit pixels, its alpha or padding byte untouched), each field on its own if asked; in the
// repair mode, a YUV frame's chroma kept where its luma is.
AVFrame *Expected(const AVFrame &in, torvane::NativeFilter &library,
                  const std::map<int, int> &thresholds, int untouchedByte, bool fields,
                  int minHeight) {
    // The caller owns this frame and must free it. Format, width and height have to be set before
    // av_frame_get_buffer, which sizes the planes from them; an alignment of 0 leaves the choice
    // to FFmpeg.
    AVFrame *out = av_frame_alloc();
    out->format = in.format;
    out->width = in.width;
    out->height = in.height;
    av_frame_get_buffer(out, 0);
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(in.format));
    const std::vector<PlaneBytes> planes = PlanesOf(in);
    const int parts = fields ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        // Rounds up for the first field, so an odd height gives it the extra row: of 47 rows, part
        // 0 gets 48 / 2 = 24 and part 1 gets 47 / 2 = 23. With one part the formula gives the full
        // height.
        const int rows = (in.height - part + parts - 1) / parts;
        if (!(d->flags & AV_PIX_FMT_FLAG_PLANAR) && d->nb_components > 1) {
            torvane::PackedThresholds t;
            for (int c = 0; c < 4; ++c) {
                // A byte without a threshold on the command line gets 0. The count comes first
                // because at() would throw for a missing key.
                t.byByte[c] = thresholds.count(c) ? thresholds.at(c) : 0;
            }
            t.untouchedByte = untouchedByte;
            // A field starts at row number part and steps over the other field's rows by a stride
            // of parts lines, so both fields are filtered in place within the same two buffers.
            torvane::PackedFrame f{in.data[0] + part * in.linesize[0],
                                   parts * ptrdiff_t(in.linesize[0]),
                                   out->data[0] + part * out->linesize[0],
                                   parts * ptrdiff_t(out->linesize[0]),
                                   in.width,
                                   rows};
            if (!library.FilterPacked(f, t)) {
                Fail("the native library refused a packed frame");
            }
            // A packed frame has just one plane, filtered above, so the loop over planes is
            // skipped.
            continue;
        }
        for (size_t p = 0; p < planes.size(); ++p) {
            // Split from the plane's own height, not the frame's: a 4:2:0 frame of 47 rows has 24
            // chroma rows, 12 for each field.
            const int planeRows = (planes[p].height - part + parts - 1) / parts;
            uint8_t *dst = out->data[p] + part * out->linesize[p];
            const uint8_t *src = in.data[p] + part * in.linesize[p];
            // This holds for any plane without a threshold, not just alpha. The copy is needed
            // because the new frame's buffers do not start out with the input's samples.
            if (!thresholds.count(int(p))) { // alpha: copied
                av_image_copy_plane(dst, parts * out->linesize[p], src, parts * in.linesize[p],
                                    planes[p].width * planes[p].sampleBytes, planeRows);
                continue;
            }
            torvane::PlaneFrame f{src,
                                  parts * ptrdiff_t(in.linesize[p]),
                                  dst,
                                  parts * ptrdiff_t(out->linesize[p]),
                                  planes[p].width,
                                  planeRows,
                                  planes[p].depth};
            if (!library.FilterPlane(f, thresholds.at(int(p)))) {
                Fail("the native library refused a plane");
            }
        }
    }
    // Runs after the loops, when both fields of every plane are done, because it compares finished
    // luma with the input. Without a threshold for plane 0 the luma is a plain copy, and the step
    // is left out.
    if (library.mode() == torvane::Mode::Repair && thresholds.count(0)) {
        YuvChanges changes = ChangesOf(in, *out);
        changes.luma.fieldRows = parts;
        // minHeight is given on the 8-bit scale and shifted up to the plane's depth: 4 becomes 4
        // << 2 = 16 for 10-bit luma.
        changes.luma.minHeight = minHeight << (changes.luma.bitDepth - 8);
        for (const torvane::ChromaChange &chroma : changes.chroma) {
            // The struct carries no plane number, so its input pointer tells Cb (plane 1) from Cr
            // (plane 2). A chroma plane without a threshold already equals the input and is passed
            // over.
            if (thresholds.count(chroma.before == in.data[1] ? 1 : 2) &&
                !torvane::KeepChromaWithLuma(changes.luma, chroma)) {
                Fail("the native library refused a chroma plane");
            }
        }
    }
    return out;
}

// The stride counts bytes and x counts samples, so the row offset is added before the cast: with
// uint16_t, stride 128, x 3 and y 2 the sample starts at byte 2 * 128 + 3 * 2 = 262.
template <class Sample> Sample SampleAt(const void *base, ptrdiff_t stride, int x, int y) {
    return reinterpret_cast<const Sample *>(static_cast<const uint8_t *>(base) +
                                            ptrdiff_t(y) * stride)[x];
}

// The chroma samples of b that differ from a's where no luma sample at their place (by the
// format's subsampling) does: a change of hue alone. Counts those changed in all into *changed.
template <class Sample> long ChromaAlone(const AVFrame &a, AVFrame &b, long *changed) {
    // Sample must fit the storage of both frames, uint16_t for depths above 8 and uint8_t
    // otherwise. The caller picks it.
    const YuvChanges changes = ChangesOf(a, b);
    const torvane::LumaChange &luma = changes.luma;
    long alone = 0;
    for (const torvane::ChromaChange &chroma : changes.chroma) {
        for (int y = 0; y < chroma.height; ++y) {
            for (int x = 0; x < chroma.width; ++x) {
                if (SampleAt<Sample>(chroma.before, chroma.beforeStride, x, y) ==
                    SampleAt<Sample>(chroma.after, chroma.afterStride, x, y)) {
                    continue;
                }
                // Counted before the luma is looked at, so the total also takes in the changes
                // that luma bears out.
                ++*changed;
                bool lumaChanged = false;
                // Looks at the block of luma the chroma sample covers: for 4:2:0, sample (5, 3)
                // covers columns 10 and 11 of rows 6 and 7. The bounds matter at odd sizes: in a
                // luma plane 63 wide, chroma column 31 would reach for column 63, one past the
                // last.
                for (int ly = y << chroma.shiftY; ly < ((y + 1) << chroma.shiftY) && ly < luma.height; ++ly) {
                    for (int lx = x << chroma.shiftX; lx < ((x + 1) << chroma.shiftX) && lx < luma.width; ++lx) {
                        lumaChanged = lumaChanged ||
                                      SampleAt<Sample>(luma.before, luma.beforeStride, lx, ly) !=
                                          SampleAt<Sample>(luma.after, luma.afterStride, lx, ly);
                    }
                }
                alone += !lumaChanged;
            }
        }
    }
    return alone;
}

int ChromaWithLuma(const std::string &pathA, const std::string &pathB) {
    const Frames a(pathA), b(pathB);
    // A pair without frames fails too, so files that decode to nothing cannot pass this check.
    if (a.size() != b.size() || a.empty()) {
        std::printf("frame counts differ: %zu and %zu\n", a.size(), b.size());
        return 1;
    }
    long changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The formats are compared first because ChangesOf looks only at the first frame's format
        // and applies it to both.
        if (a[i]->format != b[i]->format || ChangesOf(*a[i], *b[i]).chroma.empty()) {
            std::printf("frame %zu: not two frames of one planar YUV format\n", i);
            return 1;
        }
        // Plane 1 exists here, since the test above has refused formats without separate chroma.
        // Depths above 8 bits take two bytes a sample.
        const long alone = PlanesOf(*a[i])[1].depth > 8 ? ChromaAlone<uint16_t>(*a[i], *b[i], &changed)
                                                        : ChromaAlone<uint8_t>(*a[i], *b[i], &changed);
        if (alone != 0) {
            std::printf("frame %zu: %ld chroma samples changed where the luma is not\n", i, alone);
            return 1;
        }
    }
    std::printf("%zu frames change chroma only with luma; %ld chroma samples changed\n", a.size(),
                changed);
    return 0;
}

int Same(const std::string &pathA, const std::string &pathB) {
    const Frames a(pathA), b(pathB);
    if (a.size() != b.size()) {
        std::printf("frame counts differ: %zu and %zu\n", a.size(), b.size());
        return 1;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Must come before Differences, which reads both frames by the first one's format and
        // size.
        if (a[i]->format != b[i]->format || a[i]->width != b[i]->width ||
            a[i]->height != b[i]->height) {
            std::printf("frame %zu: format or size differs\n", i);
            return 1;
        }
        const std::vector<long> d = Differences(*a[i], *b[i]);
        for (size_t p = 0; p < d.size(); ++p) {
            if (d[p] != 0) {
                std::printf("frame %zu plane %zu: %ld samples differ\n", i, p, d[p]);
                return 1;
            }
        }
    }
    std::printf("%zu frames equal\n", a.size());
    return 0;
}

// How `filtered` runs the native library.
struct FilteredCheck {
    torvane::FilterOptions options;
    std::map<int, int> thresholds; // by plane, or by byte of a packed pixel
    bool fields = false;
    // Byte 3 is where BGRA and RGBA keep their alpha; ARGB and ABGR have it in byte 0 and need
    // --untouched 0.
    int untouchedByte = 3;
};

int Filtered(const std::string &inPath, const std::string &outPath, const FilteredCheck &check) {
    const std::map<int, int> &thresholds = check.thresholds;
    const bool fields = check.fields;
    const int untouchedByte = check.untouchedByte;
    // One filter serves all frames, and Expected asks it for its mode to decide on the chroma
    // step.
    torvane::NativeFilter library(check.options);
    const Frames in(inPath), out(outPath);
    if (in.size() != out.size() || in.empty()) {
        std::printf("frame counts differ: %zu and %zu\n", in.size(), out.size());
        return 1;
    }
    long replaced = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i]->format != out[i]->format) {
            std::printf("frame %zu: format differs\n", i);
            return 1;
        }
        // Built from the input frame alone, so the output file has no influence on what is
        // expected. This loop owns the result and frees it on both ways out.
        AVFrame *expected = Expected(*in[i], library, thresholds, untouchedByte, fields,
                                     check.options.repair.minHeight);
        const std::vector<long> d = Differences(*expected, *out[i]);
        for (size_t p = 0; p < d.size(); ++p) {
            if (d[p] != 0) {
                std::printf("frame %zu plane %zu: %ld samples differ from the native library's\n", i, p,
                            d[p]);
                av_frame_free(&expected);
                return 1;
            }
        }
        // Reached only when the output equals the expected frame, so the difference from the input
        // is also what the file's own filtering replaced. Packed pixels count by byte: one with
        // three changed colours adds 3.
        for (long count : Differences(*expected, *in[i])) {
            replaced += count;
        }
        av_frame_free(&expected);
    }
    std::printf("%zu frames equal the native library's output; %ld samples replaced\n", in.size(),
                replaced);
    return 0;
}

constexpr const char *kUsage =
    "usage: torvane_frame_check same A B\n"
    "       torvane_frame_check filtered IN OUT [--mode M] [--fields on|off] [--threshold P=N]...\n"
    "                           [--untouched B]\n"
    "       torvane_frame_check chroma-with-luma A B";

enum class Check { Same, Filtered, ChromaWithLuma };

// An unknown name leaves check as it was and returns false.
bool ParseCheckName(const std::string &text, Check &check) {
    const std::map<std::string, Check> names{
        {"same", Check::Same}, {"filtered", Check::Filtered}, {"chroma-with-luma", Check::ChromaWithLuma}};
    const auto found = names.find(text);
    if (found == names.end()) {
        return false;
    }
    check = found->second;
    return true;
}

// Writes on even for a text it refuses, so the value counts only when the result is true.
bool ParseOnOff(const std::string &text, bool &on) {
    on = text == "on";
    return on || text == "off";
}

// P=N: plane (or byte) P, from 0 to 3, gets threshold N in its own units.
bool ParseThreshold(const std::string &text, std::pair<int, int> &threshold) {
    const size_t equals = text.find('=');
    uint64_t plane = 0, value = 0;
    // The missing '=' is tested first, because npos + 1 wraps to 0 and the second substr would
    // then take the whole text as N. "0=24" gives plane 0 the threshold 24; 65535 is the largest
    // 16-bit sample. threshold is written only when both numbers are good.
    if (equals == std::string::npos ||
        !torvane::command_line::ReadWholeNumber(text.substr(0, equals), 0, 3, plane) ||
        !torvane::command_line::ReadWholeNumber(text.substr(equals + 1), 0, 65535, value)) {
        return false;
    }
    threshold = {int(plane), int(value)};
    return true;
}

} // namespace

int main(int argc, char **argv) {
    using namespace torvane::command_line;
    CLI::App app("Decodes two video files and compares their frames sample by sample.");
    UseToolGrammar(app, kUsage);
    Check which = Check::Same;
    std::string first, second;
    FilteredCheck check;
    AddParsedOption(app, "CHECK", which, ParseCheckName, "same, filtered or chroma-with-luma",
                    "same: every frame of B equals A's; filtered: every frame of OUT equals\n"
                    "the native library's output for IN's frame; chroma-with-luma: B's YUV\n"
                    "frames change chroma only where they change luma")
        ->required()
        ->type_name("same|filtered|chroma-with-luma");
    app.add_option("A", first, "the first file (IN for filtered)")->required()->type_name("FILE");
    app.add_option("B", second, "the second file (OUT for filtered)")->required()->type_name("FILE");
    AddParsedOption(app, "--mode", check.options.mode, torvane::ParseModeName,
                    "open, closed or repair", "filtered: the native library's mode (default open)")
        ->type_name("M");
    AddParsedOption(app, "--fields", check.fields, ParseOnOff, "on or off",
                    "filtered: each field on its own (default off)")
        ->type_name("on|off");
    // The option may be repeated, once for each plane, and its callback gets all the texts
    // together.
    app.add_option_function<std::vector<std::string>>(
           "--threshold",
           [&check](const std::vector<std::string> &texts) {
               for (const std::string &text : texts) {
                   std::pair<int, int> threshold;
                   // The result can be ignored, as CLI11 runs the validator below before this
                   // callback and so each text has already parsed. When a plane is named twice,
                   // the later threshold replaces the earlier.
                   ParseThreshold(text, threshold);
                   check.thresholds[threshold.first] = threshold.second;
               }
           },
           "filtered: plane (or byte of a packed pixel) P's threshold, in its own\n"
           "units; planes without one are not filtered")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::Validator(
            [](std::string &text) {
                std::pair<int, int> threshold;
                // CLI11 takes an empty string from a validator as success and any other text as
                // the error to show.
                return ParseThreshold(text, threshold)
                           ? std::string()
                           : NotA(text, "P=N (P a plane from 0 to 3, N a whole number)");
            },
            ""))
        ->type_name("P=N");
    app.add_option("--untouched", check.untouchedByte,
                   "filtered: the byte of a packed pixel left alone (default 3)")
        ->transform(WholeNumber(0, 3))
        ->type_name("B");
    int exitStatus = 0;
    // False means the run ends here, with the status ParseOrExit has stored.
    if (!ParseOrExit(app, argc, argv, "torvane_frame_check", &exitStatus)) {
        return exitStatus;
    }
    // The default stands for Check::Same, so every value leads to a return.
    switch (which) {
    case Check::Filtered: return Filtered(first, second, check);
    case Check::ChromaWithLuma: return ChromaWithLuma(first, second);
    default: return Same(first, second);
    }
}
