// torvane_failing_call: preloaded into torvane by its tests (LD_PRELOAD) to make one library
// call fail, for the error paths that no input, option or folder can bring about.
// TORVANE_FAILING_CALL names the call:
//   flock                          fails with ENOLCK (no locks available)
//   rename=PATH                    fails with EIO (input/output error) when renaming to PATH
//   avcodec_parameters_to_context  fails with AVERROR(ENOMEM) (out of memory) when torvane
//                                  calls it, not when FFmpeg's own libraries do
//   avcodec_find_decoder_by_name=NAME  finds no decoder NAME, as an FFmpeg built without it
//   avcodec_receive_packet=N       damages the Nth packet torvane takes from an encoder (a
//                                  byte in its middle flipped), as a faulty encoder would
//   av_opt_set_int=NAME            fails with AVERROR(ERANGE) when torvane sets option NAME
//   sws_scale                      fails with AVERROR(ENOMEM), converting nothing
//   av_frame_copy_props            fails with AVERROR(ENOMEM), copying nothing, when torvane
//                                  copies the properties of a frame to one of another pixel
//                                  format (a conversion's: other copies keep the format)
// The calls torvane makes, not those of FFmpeg's own libraries (libav*, libsw*).
// Any other call, and these when not named, go to the real function.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Whether TORVANE_FAILING_CALL names `call`, or "call=TARGET" with this target.
bool Failing(const char *call, const char *target = nullptr) {
    const char *named = std::getenv("TORVANE_FAILING_CALL");
    const size_t length = std::strlen(call);
    if (named == nullptr || std::strncmp(named, call, length) != 0) {
        return false;
    }
    return named[length] == '\0' || (target != nullptr && named[length] == '=' &&
                                      std::strcmp(named + length + 1, target) == 0);
}

// Whether the code at `address` lies outside FFmpeg's libraries (libavformat, libavcodec,
// libswscale...).
bool OutsideFfmpeg(void *address) {
    Dl_info info;
    return dladdr(address, &info) == 0 || info.dli_fname == nullptr ||
           (std::strstr(info.dli_fname, "/libav") == nullptr &&
            std::strstr(info.dli_fname, "/libsw") == nullptr);
}

template <typename Function> Function Real(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int flock(int fd, int operation) {
    if (Failing("flock")) {
        errno = ENOLCK;
        return -1;
    }
    return Real<int (*)(int, int)>("flock")(fd, operation);
}

extern "C" int rename(const char *from, const char *to) {
    if (Failing("rename", to)) {
        errno = EIO;
        return -1;
    }
    return Real<int (*)(const char *, const char *)>("rename")(from, to);
}

extern "C" int avcodec_parameters_to_context(AVCodecContext *context,
                                             const AVCodecParameters *parameters) {
    if (Failing("avcodec_parameters_to_context") && OutsideFfmpeg(__builtin_return_address(0))) {
        return AVERROR(ENOMEM);
    }
    return Real<int (*)(AVCodecContext *, const AVCodecParameters *)>(
        "avcodec_parameters_to_context")(context, parameters);
}

extern "C" const AVCodec *avcodec_find_decoder_by_name(const char *name) {
    if (Failing("avcodec_find_decoder_by_name", name)) {
        return nullptr;
    }
    return Real<const AVCodec *(*)(const char *)>("avcodec_find_decoder_by_name")(name);
}

extern "C" int avcodec_receive_packet(AVCodecContext *context, AVPacket *packet) {
    const int result =
        Real<int (*)(AVCodecContext *, AVPacket *)>("avcodec_receive_packet")(context, packet);
    static int received = 0;
    if (result >= 0 && packet->size > 0 && OutsideFfmpeg(__builtin_return_address(0)) &&
        Failing("avcodec_receive_packet", std::to_string(++received).c_str()) &&
        av_packet_make_writable(packet) >= 0) {
        packet->data[packet->size / 2] ^= 0x55;
    }
    return result;
}

extern "C" int av_opt_set_int(void *object, const char *name, int64_t value, int flags) {
    if (Failing("av_opt_set_int", name) && OutsideFfmpeg(__builtin_return_address(0))) {
        return AVERROR(ERANGE);
    }
    return Real<int (*)(void *, const char *, int64_t, int)>("av_opt_set_int")(object, name,
                                                                               value, flags);
}

extern "C" int sws_scale(SwsContext *context, const uint8_t *const source[],
                         const int sourceStride[], int sliceY, int sliceHeight,
                         uint8_t *const destination[], const int destinationStride[]) {
    if (Failing("sws_scale") && OutsideFfmpeg(__builtin_return_address(0))) {
        return AVERROR(ENOMEM);
    }
    return Real<int (*)(SwsContext *, const uint8_t *const[], const int[], int, int,
                        uint8_t *const[], const int[])>("sws_scale")(
        context, source, sourceStride, sliceY, sliceHeight, destination, destinationStride);
}

extern "C" int av_frame_copy_props(AVFrame *destination, const AVFrame *source) {
    if (Failing("av_frame_copy_props") && destination->format != source->format &&
        OutsideFfmpeg(__builtin_return_address(0))) {
        return AVERROR(ENOMEM);
    }
    return Real<int (*)(AVFrame *, const AVFrame *)>("av_frame_copy_props")(destination, source);
}
