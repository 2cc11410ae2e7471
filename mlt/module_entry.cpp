// The module's entry point: MLT calls mlt_register when it loads the module, which registers
// the filter service `torvane` and its metadata (the YAML in MLT's data folder, for
// `melt -query filter=torvane` and the editors).
#include "filter_service.h"

#include <mlt-7/framework/mlt.h>

#include <string>

namespace {

void *Create(mlt_profile profile, mlt_service_type, const char *, const void *) {
    return torvane::mlt_module::MakeFilter(profile);
}

mlt_properties Metadata(mlt_service_type, const char *, void *) {
    const char *data = mlt_environment("MLT_DATA");
    if (data == nullptr) {
        return nullptr;
    }
    return mlt_properties_parse_yaml((std::string(data) + "/torvane/filter_torvane.yml").c_str());
}

} // namespace

extern "C" __attribute__((visibility("default"))) MLT_REPOSITORY {
    MLT_REGISTER(mlt_service_filter_type, "torvane", Create);
    MLT_REGISTER_METADATA(mlt_service_filter_type, "torvane", Metadata, nullptr);
}
