#include "obs_session.h"

#include <obs-nix-platform.h>
#include <util/base.h>
#include <util/platform.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace torvane::obs_filter_test {

namespace {

constexpr const char *kPushSourceId = "vt_test_push_source";
constexpr const char *kProbeId = "vt_test_probe";
constexpr const char *kIntakeId = "vt_test_intake";

Display *display = nullptr;
obs_source_t *pushSource = nullptr;
obs_source_t *torvaneFilter = nullptr;
obs_source_t *probe = nullptr;
obs_source_t *intake = nullptr;
uint64_t lastTimestamp = 0;

std::mutex seenLock;
std::condition_variable seenChanged;
SeenFrame lastSeen;
std::vector<SeenFrame> allSeen;
uint64_t lastTaken = 0;
std::set<const obs_source_frame *> inFilter; // taken in, not yet out or released

std::mutex logLock;
std::vector<std::string> logLines;

__attribute__((format(printf, 2, 0))) void KeepLogLine(int, const char *format, va_list args,
                                                      void *) {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(logLock);
    logLines.emplace_back(line);
}

const char *TestSourceName(void *) {
    return "test source";
}

void *CreateNothing(obs_data_t *, obs_source_t *source) {
    return source; // any non-null pointer: the sources keep no state of their own
}

void DestroyNothing(void *) {}

obs_source_frame *CopyWhatIsSeen(void *, obs_source_frame *frame) {
    SeenFrame seen;
    seen.timestamp = frame->timestamp;
    seen.frame.format = frame->format;
    seen.frame.width = int(frame->width);
    seen.frame.height = int(frame->height);
    const std::vector<PlaneSize> sizes =
        PlaneSizes(frame->format, int(frame->width), int(frame->height));
    for (size_t p = 0; p < sizes.size(); ++p) {
        std::vector<uint8_t> plane(size_t(sizes[p].rowBytes) * size_t(sizes[p].rows));
        for (int y = 0; y < sizes[p].rows; ++y) {
            std::copy_n(frame->data[p] + size_t(y) * frame->linesize[p], sizes[p].rowBytes,
                        plane.begin() + std::ptrdiff_t(y) * sizes[p].rowBytes);
        }
        seen.frame.planes.push_back(std::move(plane));
    }
    {
        std::lock_guard<std::mutex> lock(seenLock);
        inFilter.erase(frame); // libobs releases it once shown
        allSeen.push_back(seen);
        lastSeen = std::move(seen);
    }
    seenChanged.notify_all();
    return frame;
}

obs_source_frame *NoteTaken(void *, obs_source_frame *frame) {
    {
        std::lock_guard<std::mutex> lock(seenLock);
        inFilter.insert(frame);
        lastTaken = frame->timestamp;
    }
    seenChanged.notify_all();
    return frame;
}

void RegisterTestSources() {
    obs_source_info push = {};
    push.id = kPushSourceId;
    push.type = OBS_SOURCE_TYPE_INPUT;
    push.output_flags = OBS_SOURCE_ASYNC_VIDEO;
    push.get_name = TestSourceName;
    push.create = CreateNothing;
    push.destroy = DestroyNothing;
    obs_register_source(&push);

    obs_source_info probeInfo = {};
    probeInfo.id = kProbeId;
    probeInfo.type = OBS_SOURCE_TYPE_FILTER;
    probeInfo.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
    probeInfo.get_name = TestSourceName;
    probeInfo.create = CreateNothing;
    probeInfo.destroy = DestroyNothing;
    probeInfo.filter_video = CopyWhatIsSeen;
    obs_register_source(&probeInfo);

    obs_source_info intakeInfo = probeInfo;
    intakeInfo.id = kIntakeId;
    intakeInfo.filter_video = NoteTaken;
    obs_register_source(&intakeInfo);
}

bool ResetVideo() {
    obs_video_info video = {};
    video.graphics_module = "libobs-opengl";
    video.fps_num = 60;
    video.fps_den = 1;
    video.base_width = video.output_width = 64;
    video.base_height = video.output_height = 48;
    video.output_format = VIDEO_FORMAT_NV12;
    video.gpu_conversion = true;
    video.colorspace = VIDEO_CS_709;
    video.range = VIDEO_RANGE_PARTIAL;
    video.scale_type = OBS_SCALE_BICUBIC;
    return obs_reset_video(&video) == OBS_VIDEO_SUCCESS;
}

} // namespace

bool StartObs(const std::string &modulePath, const std::string &moduleDataPath,
              std::string &failure) {
    base_set_log_handler(KeepLogLine, nullptr);
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        failure = "no X display (DISPLAY)";
        return false;
    }
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", nullptr, nullptr)) {
        failure = "obs_startup failed";
        return false;
    }
    if (!ResetVideo()) {
        failure = "obs_reset_video with libobs-opengl failed";
        return false;
    }
    RegisterTestSources();
    obs_module_t *module = nullptr;
    if (obs_open_module(&module, modulePath.c_str(), moduleDataPath.c_str()) != MODULE_SUCCESS ||
        !obs_init_module(module)) {
        failure = "the module " + modulePath + " did not load";
        return false;
    }
    pushSource = obs_source_create(kPushSourceId, "pushed frames", nullptr, nullptr);
    torvaneFilter = obs_source_create("torvane_filter", "torvane", nullptr, nullptr);
    probe = obs_source_create(kProbeId, "probe", nullptr, nullptr);
    intake = obs_source_create(kIntakeId, "intake", nullptr, nullptr);
    if (pushSource == nullptr || torvaneFilter == nullptr || probe == nullptr ||
        intake == nullptr) {
        failure = "a source or filter could not be made (is the filter registered?)";
        return false;
    }
    obs_source_set_async_unbuffered(pushSource, true);
    obs_source_filter_add(pushSource, intake); // runs first
    obs_source_filter_add(pushSource, torvaneFilter);
    obs_source_filter_add(pushSource, probe);
    obs_set_output_source(0, pushSource);
    return true;
}

void StopObs() {
    obs_set_output_source(0, nullptr);
    if (pushSource != nullptr) {
        RemoveTorvaneFilter();
        if (probe != nullptr) {
            obs_source_filter_remove(pushSource, probe);
        }
        if (intake != nullptr) {
            obs_source_filter_remove(pushSource, intake);
        }
    }
    obs_source_release(intake);
    obs_source_release(probe);
    intake = nullptr;
    obs_source_release(pushSource);
    probe = pushSource = nullptr;
    obs_shutdown();
    if (display != nullptr) {
        XCloseDisplay(display);
        display = nullptr;
    }
    base_set_log_handler(nullptr, nullptr);
}

obs_source_t *PushSource() {
    return pushSource;
}

obs_source_t *TorvaneFilter() {
    return torvaneFilter;
}

void RemoveTorvaneFilter() {
    if (torvaneFilter != nullptr) {
        obs_source_filter_remove(pushSource, torvaneFilter);
        obs_source_release(torvaneFilter);
        torvaneFilter = nullptr;
    }
}

uint64_t Push(const TestFrame &frame, uint64_t timestamp) {
    obs_source_frame out = {};
    const std::vector<PlaneSize> sizes = PlaneSizes(frame.format, frame.width, frame.height);
    for (size_t p = 0; p < sizes.size(); ++p) {
        out.data[p] = const_cast<uint8_t *>(frame.planes[p].data());
        out.linesize[p] = uint32_t(sizes[p].rowBytes);
    }
    out.width = uint32_t(frame.width);
    out.height = uint32_t(frame.height);
    out.format = frame.format;
    video_format_get_parameters(VIDEO_CS_709, VIDEO_RANGE_PARTIAL, out.color_matrix,
                                out.color_range_min, out.color_range_max);
    lastTimestamp = timestamp != 0 ? timestamp : std::max(lastTimestamp + 1, os_gettime_ns());
    out.timestamp = lastTimestamp;
    obs_source_output_video(pushSource, &out);
    return out.timestamp;
}

bool WaitForFrame(uint64_t timestamp, SeenFrame &seen) {
    std::unique_lock<std::mutex> lock(seenLock);
    if (!seenChanged.wait_for(lock, std::chrono::seconds(10),
                              [&] { return lastSeen.timestamp == timestamp; })) {
        return false;
    }
    seen = lastSeen;
    return true;
}

uint64_t PushTaken(const TestFrame &frame) {
    return PushTakenAt(frame, 0);
}

uint64_t PushTakenAt(const TestFrame &frame, uint64_t at) {
    const uint64_t timestamp = Push(frame, at);
    {
        std::unique_lock<std::mutex> lock(seenLock);
        if (!seenChanged.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return lastTaken == timestamp; })) {
            return 0;
        }
    }
    // libobs runs a frame through all of a source's filters under the source's filter lock,
    // which this takes too: once it returns, what the filter passed on is with the probe.
    obs_source_enum_filters(
        pushSource, [](obs_source_t *, obs_source_t *, void *) {}, nullptr);
    return timestamp;
}

std::vector<SeenFrame> TakeSeen() {
    std::lock_guard<std::mutex> lock(seenLock);
    std::vector<SeenFrame> seen;
    seen.swap(allSeen);
    return seen;
}

size_t FramesHeld() {
    std::lock_guard<std::mutex> lock(seenLock);
    return inFilter.size();
}

std::vector<std::string> LogLinesWith(const std::string &text) {
    std::lock_guard<std::mutex> lock(logLock);
    std::vector<std::string> lines;
    for (const std::string &line : logLines) {
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace torvane::obs_filter_test

// libobs's own, wrapped: the module's calls (and libobs's, where it calls it by its exported
// name) come here first, so that the frames the filter releases are seen.
extern "C" void obs_source_release_frame(obs_source_t *source, obs_source_frame *frame) {
    using Release = void (*)(obs_source_t *, obs_source_frame *);
    static const Release release =
        reinterpret_cast<Release>(dlsym(RTLD_NEXT, "obs_source_release_frame"));
    {
        std::lock_guard<std::mutex> lock(torvane::obs_filter_test::seenLock);
        torvane::obs_filter_test::inFilter.erase(frame);
    }
    release(source, frame);
}
