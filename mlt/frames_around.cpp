#include "frames_around.h"

#include <cstring>

namespace torvane::mlt_module {

ImagesAround AroundCopies::Images(const bool present[4]) const {
    ImagesAround images;
    const uint8_t **const slots[4] = {&images.previous, &images.next, &images.twoBefore,
                                      &images.twoAfter};
    for (int a = 0; a < 4; ++a) {
        *slots[a] = present[a] ? bytes[a].data() : nullptr;
    }
    return images;
}

FramesAround::~FramesAround() {
    if (producer_ != nullptr) {
        mlt_producer_close(producer_);
    }
}

bool FramesAround::Open(mlt_frame frame, mlt_profile profile) {
    mlt_producer original = mlt_frame_get_original_producer(frame);
    if (original == nullptr) {
        return false;
    }
    // A cut of a clip (as melt and playlists place one) stands for its parent; a clip in a
    // chain (as MLT 7's editors load one) has the file's producer for its source.
    if (mlt_producer_is_cut(original)) {
        original = mlt_producer_cut_parent(original);
    }
    if (mlt_service_identify(MLT_PRODUCER_SERVICE(original)) == mlt_service_chain_type) {
        original = mlt_chain_get_source(reinterpret_cast<mlt_chain>(original));
        if (original == nullptr) {
            return false;
        }
    }
    mlt_properties properties = MLT_PRODUCER_PROPERTIES(original);
    const char *service = mlt_properties_get(properties, "mlt_service");
    const char *resource = mlt_properties_get(properties, "resource");
    if (service == nullptr || resource == nullptr ||
        std::strncmp(service, "avformat", std::strlen("avformat")) != 0) {
        return false;
    }
    if (producer_ != nullptr && resource_ == resource) {
        return true;
    }
    if (producer_ != nullptr) {
        mlt_producer_close(producer_);
        producer_ = nullptr;
    }
    for (Decoded &decoded : kept_) {
        decoded.position = -1;
    }
    producer_ = mlt_factory_producer(profile, service, resource);
    if (producer_ == nullptr) {
        return false;
    }
    resource_ = resource;
    length_ = mlt_producer_get_length(producer_);
    return true;
}

const FramesAround::Decoded *FramesAround::At(mlt_position position, mlt_image_format format,
                                              int width, int height) {
    if (position < 0 || position >= length_) {
        return nullptr;
    }
    for (Decoded &decoded : kept_) {
        if (decoded.position == position && decoded.format == format && decoded.width == width &&
            decoded.height == height) {
            decoded.lastUse = ++uses_;
            return &decoded;
        }
    }
    Decoded *oldest = &Oldest();
    mlt_producer_seek(producer_, position);
    mlt_frame frame = nullptr;
    if (mlt_service_get_frame(MLT_PRODUCER_SERVICE(producer_), &frame, 0) != 0 ||
        frame == nullptr) {
        return nullptr;
    }
    uint8_t *image = nullptr;
    mlt_image_format got = format;
    int gotWidth = width;
    int gotHeight = height;
    const bool decoded = mlt_frame_get_image(frame, &image, &got, &gotWidth, &gotHeight, 0) == 0 &&
                         image != nullptr && got == format && gotWidth == width &&
                         gotHeight == height;
    if (decoded) {
        Keep(*oldest, position, image, format, width, height);
    }
    mlt_frame_close(frame);
    return decoded ? oldest : nullptr;
}

FramesAround::Decoded &FramesAround::Oldest() {
    Decoded *oldest = &kept_[0];
    for (Decoded &decoded : kept_) {
        if (decoded.lastUse < oldest->lastUse) {
            oldest = &decoded;
        }
    }
    return *oldest;
}

void FramesAround::Keep(Decoded &slot, mlt_position position, const uint8_t *image,
                        mlt_image_format format, int width, int height) {
    const int bytes = mlt_image_format_size(format, width, height, nullptr);
    slot.bytes.resize(size_t(bytes)); // the size of every image before: no allocation
    std::memcpy(slot.bytes.data(), image, size_t(bytes));
    slot.position = position;
    slot.format = format;
    slot.width = width;
    slot.height = height;
    slot.lastUse = ++uses_;
}

void FramesAround::Fetch(mlt_frame frame, mlt_profile profile, const uint8_t *image,
                         mlt_image_format format, int width, int height, AroundCopies &copies,
                         bool present[4]) {
    for (int a = 0; a < 4; ++a) {
        present[a] = false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Open(frame, profile)) {
        return;
    }
    const mlt_position position = mlt_frame_original_position(frame);
    bool kept = false;
    for (Decoded &decoded : kept_) {
        kept = kept || (decoded.position == position && decoded.format == format &&
                        decoded.width == width && decoded.height == height);
    }
    if (!kept) {
        Keep(Oldest(), position, image, format, width, height);
    }
    const int offsets[4] = {-1, 1, -2, 2};
    for (int a = 0; a < 4; ++a) {
        const Decoded *decoded = At(position + offsets[a], format, width, height);
        if (decoded != nullptr) {
            copies.bytes[a].resize(decoded->bytes.size());
            std::memcpy(copies.bytes[a].data(), decoded->bytes.data(), decoded->bytes.size());
            present[a] = true;
        }
    }
}

} // namespace torvane::mlt_module
