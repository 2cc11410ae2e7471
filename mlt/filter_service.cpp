#include "filter_service.h"

#include "frames_around.h"
#include "image_filter.h"

#include <mlt-7/framework/mlt.h>

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace torvane::mlt_module {

namespace {

// What one frame's filtering needs and keeps from frame to frame.
struct WorkerState {
    ImageFilter filter;
    AroundCopies around;
};

// What one filter instance keeps: its workers (MLT renders frames on several threads at once,
// each frame with a worker of its own, made once and kept), the producer its frames around
// come from, and the filters that give the requested size back after the filter has cleaned
// the clip at its own.
struct Service {
    std::mutex mutex;
    std::vector<std::unique_ptr<WorkerState>> idle;
    FramesAround around;
    mlt_filter normalizers[3] = {}; // deinterlace, rescale, resize: what MLT attaches itself
};

// A worker for one frame, back to the idle ones at its end.
class Worker {
  public:
    explicit Worker(Service &service) : service_(service) {
        std::lock_guard<std::mutex> lock(service_.mutex);
        if (!service_.idle.empty()) {
            filter_ = std::move(service_.idle.back());
            service_.idle.pop_back();
        }
    }
    ~Worker() {
        if (filter_) {
            std::lock_guard<std::mutex> lock(service_.mutex);
            service_.idle.push_back(std::move(filter_));
        }
    }
    WorkerState &State() {
        if (!filter_) {
            filter_ = std::make_unique<WorkerState>();
        }
        return *filter_;
    }

  private:
    Service &service_;
    std::unique_ptr<WorkerState> filter_;
};

int Threshold(mlt_properties properties, const char *name, int fallback) {
    if (mlt_properties_get(properties, name) == nullptr) {
        return fallback;
    }
    return mlt_properties_get_int(properties, name);
}

// The service's settings, and whether the repair reads the frames around.
ImageSettings SettingsOf(mlt_properties properties, bool *temporal) {
    ImageSettings settings;
    const char *temporalText = mlt_properties_get(properties, "temporal");
    *temporal = temporalText == nullptr || std::string(temporalText) != "off";
    const char *mode = mlt_properties_get(properties, "mode");
    if (mode != nullptr) {
        ParseModeName(mode, settings.mode);
    }
    settings.red = Threshold(properties, "red", settings.red);
    settings.green = Threshold(properties, "green", settings.green);
    settings.blue = Threshold(properties, "blue", settings.blue);
    settings.luma = Threshold(properties, "luma", settings.luma);
    settings.chroma = Threshold(properties, "chroma", settings.chroma);
    const char *fields = mlt_properties_get(properties, "fields");
    if (fields != nullptr) {
        const std::string text(fields);
        settings.fields = text == "on"    ? FieldChoice::On
                          : text == "off" ? FieldChoice::Off
                                          : FieldChoice::Auto;
    }
    return settings;
}

std::string PropertyText(mlt_properties properties, const char *name) {
    const char *text = mlt_properties_get(properties, name);
    return text == nullptr ? std::string() : std::string(text);
}

// Whether the frame holds two fields: as it says, else as its clip says.
bool Interlaced(mlt_frame frame) {
    mlt_properties properties = MLT_FRAME_PROPERTIES(frame);
    if (mlt_properties_get(properties, "progressive") != nullptr &&
        mlt_properties_get_int(properties, "progressive") == 0) {
        return true;
    }
    const char *name = "meta.media.progressive";
    if (mlt_properties_get(properties, name) != nullptr) {
        return mlt_properties_get_int(properties, name) == 0;
    }
    mlt_producer producer = mlt_frame_get_original_producer(frame);
    mlt_properties clip = producer != nullptr ? MLT_PRODUCER_PROPERTIES(producer) : nullptr;
    return clip != nullptr && mlt_properties_get(clip, name) != nullptr &&
           mlt_properties_get_int(clip, name) == 0;
}

int GetImage(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height,
             int writable) {
    mlt_filter filter = static_cast<mlt_filter>(mlt_frame_pop_service(frame));
    Service &service = *static_cast<Service *>(filter->child);
    mlt_properties frameProperties = MLT_FRAME_PROPERTIES(frame);
    // The clip at its own size: not yet scaled, its fields not yet woven into one picture.
    int ownWidth = mlt_properties_get_int(frameProperties, "meta.media.width");
    int ownHeight = mlt_properties_get_int(frameProperties, "meta.media.height");
    if (ownWidth <= 0 || ownHeight <= 0) {
        ownWidth = *width;
        ownHeight = *height;
    }
    const int askedWidth = *width;
    const int askedHeight = *height;
    // A progressive consumer has the clip deinterlaced on the way: not before the filter,
    // which repairs the fields as they are, but after it, with the scaling. The deinterlacer
    // is told to leave the fields as they are (so the producer still hands the frame its
    // frames around, which the deinterlacer after the filter reads) and told again after.
    // The resizer is told to leave the picture's shape alone too: it would fit the clip's
    // aspect into the profile's within the clip's own size.
    const std::string deinterlacer = PropertyText(frameProperties, "consumer.deinterlacer");
    const std::string distort = PropertyText(frameProperties, "distort");
    mlt_properties_set(frameProperties, "consumer.deinterlacer", "none");
    mlt_properties_set_int(frameProperties, "distort", 1);
    mlt_image_format own = *format;
    int error = mlt_frame_get_image(frame, image, &own, &ownWidth, &ownHeight, 1);
    mlt_properties_set(frameProperties, "consumer.deinterlacer",
                       deinterlacer.empty() ? nullptr : deinterlacer.c_str());
    mlt_properties_set(frameProperties, "distort", distort.empty() ? nullptr : distort.c_str());
    const int progressive = mlt_properties_get_int(frameProperties, "consumer.progressive");
    if (error != 0 || *image == nullptr) {
        return error;
    }
    // Interlaced as the frame came or as the clip is (the deinterlacer that was told to leave
    // the fields marks the frame progressive), and marked so again for the deinterlacer after.
    const bool interlaced = Interlaced(frame);
    if (interlaced) {
        mlt_properties_set_int(frameProperties, "progressive", 0);
    }
    mlt_log_debug(MLT_FILTER_SERVICE(filter), "asked %s %dx%d, filtering %s %dx%d%s\n",
                  mlt_image_format_name(*format), askedWidth, askedHeight,
                  mlt_image_format_name(own), ownWidth, ownHeight, interlaced ? " interlaced" : "");
    mlt_service_lock(MLT_FILTER_SERVICE(filter));
    bool temporal = true;
    const ImageSettings settings = SettingsOf(MLT_FILTER_PROPERTIES(filter), &temporal);
    mlt_service_unlock(MLT_FILTER_SERVICE(filter));
    try {
        Worker worker(service);
        WorkerState &state = worker.State();
        bool present[4] = {};
        if (temporal && settings.mode == Mode::Repair && own != mlt_image_rgb) {
            service.around.Fetch(frame, mlt_service_profile(MLT_FILTER_SERVICE(filter)), *image,
                                 own, ownWidth, ownHeight, state.around, present);
        }
        if (!state.filter.Filter(*image, own, ownWidth, ownHeight, settings, interlaced,
                                 state.around.Images(present))) {
            mlt_log_warning(MLT_FILTER_SERVICE(filter), "%s %dx%d passes unfiltered\n",
                            mlt_image_format_name(own), ownWidth, ownHeight);
        }
    } catch (const std::exception &failure) {
        mlt_log_error(MLT_FILTER_SERVICE(filter), "%s\n", failure.what());
    }
    if (ownWidth == askedWidth && ownHeight == askedHeight && !(progressive && interlaced)) {
        *format = own;
        *width = ownWidth;
        *height = ownHeight;
        return 0;
    }
    // The requested size by MLT's own means: its normalizers again, on the cleaned image.
    for (mlt_filter normalizer : service.normalizers) {
        if (normalizer != nullptr) {
            mlt_filter_process(normalizer, frame);
        }
    }
    return mlt_frame_get_image(frame, image, format, width, height, writable);
}

mlt_frame Process(mlt_filter filter, mlt_frame frame) {
    mlt_frame_push_service(frame, filter);
    mlt_frame_push_get_image(frame, GetImage);
    return frame;
}

void Close(mlt_filter filter) {
    Service *service = static_cast<Service *>(filter->child);
    for (mlt_filter normalizer : service->normalizers) {
        if (normalizer != nullptr) {
            mlt_filter_close(normalizer);
        }
    }
    delete service;
    filter->child = nullptr;
    filter->close = nullptr;
    filter->parent.close = nullptr;
    mlt_service_close(&filter->parent);
}

} // namespace

mlt_filter MakeFilter(mlt_profile profile) {
    Service *service = new (std::nothrow) Service;
    if (service == nullptr) {
        return nullptr;
    }
    mlt_filter filter = mlt_filter_new();
    if (filter == nullptr) {
        delete service;
        return nullptr;
    }
    const char *const names[3] = {"deinterlace", "swscale", "resize"};
    for (int n = 0; n < 3; ++n) {
        service->normalizers[n] = mlt_factory_filter(profile, names[n], nullptr);
    }
    filter->child = service;
    filter->process = Process;
    filter->close = Close;
    mlt_properties properties = MLT_FILTER_PROPERTIES(filter);
    mlt_properties_set(properties, "mode", ModeName(kToolDefaultMode));
    mlt_properties_set(properties, "fields", "auto");
    mlt_properties_set(properties, "temporal", "on");
    return filter;
}

} // namespace torvane::mlt_module
