// The plug-in that registers the element torvane.
#include "torvane_element.h"

namespace {

gboolean PluginInit(GstPlugin *plugin) {
    return gst_element_register(plugin, "torvane", GST_RANK_NONE, TORVANE_TYPE_ELEMENT);
}

} // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, torvane,
                  "Video Torvane: removes one-row spikes from video", PluginInit,
                  VT_PLUGIN_VERSION, "Proprietary", "VideoTorvane", "Video Torvane")
