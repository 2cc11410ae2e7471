#include "torvane_element.h"

#include "held_frames.h"
#include "frame_views.h"
#include "view_filter.h"

#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace {

using torvane::Mode;
using namespace torvane::gst_element;

GST_DEBUG_CATEGORY_STATIC(torvane_debug);
#define GST_CAT_DEFAULT torvane_debug

enum class Fields { Auto, On, Off };

// What the properties hold; read under the object's lock.
struct Properties {
    ViewSettings view;
    Fields fields = Fields::Auto;
    bool temporal = true;
};

struct State {
    FrameHold hold;
    ViewsAround around;
    ViewFilter filter;
    std::vector<uint64_t> inSplit, outSplit;
};

} // namespace

struct TorvaneElement {
    GstVideoFilter parent;
    Properties *properties;
    State *state;
};

struct TorvaneElementClass {
    GstVideoFilterClass parent;
};

G_DEFINE_TYPE(TorvaneElement, torvane_element, GST_TYPE_VIDEO_FILTER)

namespace {


enum {
    PROP_0,
    PROP_MODE,
    PROP_LUMA,
    PROP_CHROMA,
    PROP_CB,
    PROP_CR,
    PROP_RED,
    PROP_GREEN,
    PROP_BLUE,
    PROP_MIN_HEIGHT,
    PROP_RUN_LENGTH,
    PROP_IMPULSE_HEIGHT,
    PROP_FIELDS,
    PROP_TEMPORAL,
};

#define FORMATS                                                                              \
    "{ I420, Y42B, Y444, NV12, YUY2, UYVY, I420_10LE, I422_10LE, Y444_10LE, P010_10LE, v210, "\
    "GRAY8, GRAY16_LE, BGRA, RGBA, BGRx, RGBx }"

GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE(FORMATS)));
GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE(FORMATS)));

GType ModeType() {
    static GType type = 0;
    if (g_once_init_enter(&type)) {
        static const GEnumValue values[] = {
            {int(Mode::Repair), "the repair: strong streaks, dropouts and line noise", "repair"},
            {int(Mode::Open), "open band: only window samples strictly inside the threshold",
             "open"},
            {int(Mode::Closed), "closed band: the threshold's bounds count too", "closed"},
            {0, nullptr, nullptr}};
        g_once_init_leave(&type, g_enum_register_static("TorvaneMode", values));
    }
    return type;
}

GType FieldsType() {
    static GType type = 0;
    if (g_once_init_enter(&type)) {
        static const GEnumValue values[] = {
            {int(Fields::Auto),
             "as the caps say: an interlaced picture repaired from both fields and the whole "
             "frame, in the band modes each field alone",
             "auto"},
            {int(Fields::On), "each field filtered on its own", "on"},
            {int(Fields::Off), "the whole frame, never by field", "off"},
            {0, nullptr, nullptr}};
        g_once_init_leave(&type, g_enum_register_static("TorvaneFields", values));
    }
    return type;
}

TorvaneElement *Self(gpointer object) {
    return reinterpret_cast<TorvaneElement *>(object);
}

int *IntProperty(Properties &properties, guint id) {
    Thresholds &t = properties.view.thresholds;
    torvane::RepairSettings &r = properties.view.repair;
    switch (id) {
    case PROP_LUMA: return &t.luma;
    case PROP_CHROMA: return &t.chroma;
    case PROP_CB: return &t.cb;
    case PROP_CR: return &t.cr;
    case PROP_RED: return &t.red;
    case PROP_GREEN: return &t.green;
    case PROP_BLUE: return &t.blue;
    case PROP_MIN_HEIGHT: return &r.minHeight;
    case PROP_RUN_LENGTH: return &r.runLength;
    case PROP_IMPULSE_HEIGHT: return &r.impulseHeight;
    default: return nullptr;
    }
}

void SetProperty(GObject *object, guint id, const GValue *value, GParamSpec *param) {
    TorvaneElement *self = Self(object);
    GST_OBJECT_LOCK(self);
    Properties &properties = *self->properties;
    if (int *target = IntProperty(properties, id)) {
        *target = g_value_get_int(value);
    } else if (id == PROP_MODE) {
        properties.view.mode = Mode(g_value_get_enum(value));
    } else if (id == PROP_FIELDS) {
        properties.fields = Fields(g_value_get_enum(value));
    } else if (id == PROP_TEMPORAL) {
        properties.temporal = g_value_get_boolean(value);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
    }
    GST_OBJECT_UNLOCK(self);
}

void GetProperty(GObject *object, guint id, GValue *value, GParamSpec *param) {
    TorvaneElement *self = Self(object);
    GST_OBJECT_LOCK(self);
    Properties &properties = *self->properties;
    if (int *source = IntProperty(properties, id)) {
        g_value_set_int(value, *source);
    } else if (id == PROP_MODE) {
        g_value_set_enum(value, int(properties.view.mode));
    } else if (id == PROP_FIELDS) {
        g_value_set_enum(value, int(properties.fields));
    } else if (id == PROP_TEMPORAL) {
        g_value_set_boolean(value, properties.temporal);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, param);
    }
    GST_OBJECT_UNLOCK(self);
}

Properties PropertiesOf(TorvaneElement *self) {
    GST_OBJECT_LOCK(self);
    Properties properties = *self->properties;
    GST_OBJECT_UNLOCK(self);
    return properties;
}

bool TemporalOn(TorvaneElement *self) {
    const Properties properties = PropertiesOf(self);
    return properties.temporal && properties.view.mode == Mode::Repair;
}

// The held frames out, each with the frames around it there are: the one before it and
// the one after it, the last one after none.
GstFlowReturn Drain(TorvaneElement *self) {
    GstBaseTransform *trans = GST_BASE_TRANSFORM(self);
    GstBaseTransformClass *parent = GST_BASE_TRANSFORM_CLASS(torvane_element_parent_class);
    State &state = *self->state;
    GstFlowReturn result = GST_FLOW_OK;
    while (result == GST_FLOW_OK && state.hold.Ready(true)) {
        GstBuffer *buffer = state.hold.TakeNext(&state.around);
        result = parent->submit_input_buffer(trans, GST_BUFFER_IS_DISCONT(buffer), buffer);
        GstBuffer *out = nullptr;
        if (result == GST_FLOW_OK) {
            result = GST_BASE_TRANSFORM_GET_CLASS(trans)->generate_output(trans, &out);
        }
        if (out != nullptr) {
            const GstFlowReturn pushed = gst_pad_push(GST_BASE_TRANSFORM_SRC_PAD(trans), out);
            result = result == GST_FLOW_OK ? pushed : result;
        }
    }
    state.hold.Clear();
    return result;
}

GstFlowReturn SubmitInputBuffer(GstBaseTransform *trans, gboolean discont, GstBuffer *input) {
    TorvaneElement *self = Self(trans);
    GstBaseTransformClass *parent = GST_BASE_TRANSFORM_CLASS(torvane_element_parent_class);
    State &state = *self->state;
    if (!TemporalOn(self)) {
        if (!state.hold.Empty()) {
            const GstFlowReturn drained = Drain(self);
            if (drained != GST_FLOW_OK) {
                gst_buffer_unref(input);
                return drained;
            }
        }
        return parent->submit_input_buffer(trans, discont, input);
    }
    if (!state.hold.Add(input, GST_VIDEO_FILTER(self)->in_info)) {
        GST_ELEMENT_ERROR(self, STREAM, FAILED, ("could not map a frame to hold it"), (nullptr));
        return GST_FLOW_ERROR;
    }
    if (!state.hold.Ready(false)) {
        return GST_FLOW_OK; // generate_output finds no buffer queued and sends nothing
    }
    GstBuffer *buffer = state.hold.TakeNext(&state.around);
    return parent->submit_input_buffer(trans, GST_BUFFER_IS_DISCONT(buffer), buffer);
}

gboolean SinkEvent(GstBaseTransform *trans, GstEvent *event) {
    TorvaneElement *self = Self(trans);
    State &state = *self->state;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
        state.hold.Clear();
        break;
    case GST_EVENT_CAPS: {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        GstCaps *current = gst_pad_get_current_caps(GST_BASE_TRANSFORM_SINK_PAD(trans));
        const bool same = current != nullptr && gst_caps_is_equal(caps, current);
        if (current != nullptr) {
            gst_caps_unref(current);
        }
        if (!same) {
            Drain(self);
        }
        break;
    }
    case GST_EVENT_EOS:
    case GST_EVENT_SEGMENT:
        Drain(self);
        break;
    default:
        break;
    }
    return GST_BASE_TRANSFORM_CLASS(torvane_element_parent_class)->sink_event(trans, event);
}

gboolean Query(GstBaseTransform *trans, GstPadDirection direction, GstQuery *query) {
    TorvaneElement *self = Self(trans);
    const gboolean answered =
        GST_BASE_TRANSFORM_CLASS(torvane_element_parent_class)->query(trans, direction, query);
    if (!answered || direction != GST_PAD_SRC || GST_QUERY_TYPE(query) != GST_QUERY_LATENCY ||
        !TemporalOn(self)) {
        return answered;
    }
    const GstVideoInfo &info = GST_VIDEO_FILTER(self)->in_info;
    if (GST_VIDEO_INFO_FPS_N(&info) <= 0) {
        return answered;
    }
    const GstClockTime frame =
        gst_util_uint64_scale_int(GST_SECOND, GST_VIDEO_INFO_FPS_D(&info),
                                  GST_VIDEO_INFO_FPS_N(&info));
    gboolean live = FALSE;
    GstClockTime least = 0, most = 0;
    gst_query_parse_latency(query, &live, &least, &most);
    gst_query_set_latency(query, live, least + frame,
                          GST_CLOCK_TIME_IS_VALID(most) ? most + frame : most);
    return answered;
}

// Upstream's buffers stay held for the frames around: its pools need that many more.
gboolean ProposeAllocation(GstBaseTransform *trans, GstQuery *decide, GstQuery *query) {
    if (!GST_BASE_TRANSFORM_CLASS(torvane_element_parent_class)
             ->propose_allocation(trans, decide, query)) {
        return FALSE;
    }
    if (!TemporalOn(Self(trans))) {
        return TRUE;
    }
    for (guint i = 0; i < gst_query_get_n_allocation_pools(query); ++i) {
        GstBufferPool *pool = nullptr;
        guint size = 0, least = 0, most = 0;
        gst_query_parse_nth_allocation_pool(query, i, &pool, &size, &least, &most);
        least += kHeldFrames;
        if (most != 0 && most < least) {
            most = least;
        }
        gst_query_set_nth_allocation_pool(query, i, pool, size, least, most);
        if (pool != nullptr) {
            gst_object_unref(pool);
        }
    }
    return TRUE;
}

gboolean Stop(GstBaseTransform *trans) {
    Self(trans)->state->hold.Clear();
    return TRUE;
}

bool Interlaced(const GstVideoFrame &frame) {
    const GstVideoInterlaceMode mode = GST_VIDEO_INFO_INTERLACE_MODE(&frame.info);
    if (mode == GST_VIDEO_INTERLACE_MODE_INTERLEAVED) {
        return true;
    }
    return mode == GST_VIDEO_INTERLACE_MODE_MIXED && GST_VIDEO_FRAME_IS_INTERLACED(&frame);
}

uint8_t *Storage(std::vector<uint64_t> &storage, size_t bytes) {
    if (storage.size() < (bytes + 7) / 8) {
        storage.resize((bytes + 7) / 8);
    }
    return reinterpret_cast<uint8_t *>(storage.data());
}

GstFlowReturn TransformFrame(GstVideoFilter *filter, GstVideoFrame *in, GstVideoFrame *out) {
    TorvaneElement *self = Self(filter);
    State &state = *self->state;
    const Properties properties = PropertiesOf(self);
    ViewSettings settings = properties.view;
    const bool interlaced = Interlaced(*in);
    if (properties.fields == Fields::On) {
        settings.byField = true;
    } else if (properties.fields == Fields::Auto && interlaced) {
        settings.repair.interlaced = settings.mode == Mode::Repair;
        settings.byField = settings.mode != Mode::Repair;
    }
    const HeldFrame *held = state.hold.Current();
    const bool fromHold = held != nullptr && held->buffer == in->buffer;
    const size_t splitBytes = SplitBytes(in->info);
    try {
        FrameView source, destination;
        if (fromHold) {
            source = held->view;
        } else {
            ViewOf(*in, Storage(state.inSplit, splitBytes), &source);
        }
        if (splitBytes > 0) {
            EmptyViewOf(out->info, Storage(state.outSplit, splitBytes), &destination);
        } else {
            ViewOf(*out, nullptr, &destination);
        }
        const ViewsAround around = fromHold ? state.around : ViewsAround();
        if (!state.filter.Filter(source, destination, settings, around)) {
            GST_ELEMENT_ERROR(self, STREAM, FAILED, ("the filter refused a frame"), (nullptr));
            return GST_FLOW_ERROR;
        }
        if (splitBytes > 0) {
            PutBack(destination, out);
        }
    } catch (const std::exception &error) {
        GST_ELEMENT_ERROR(self, RESOURCE, FAILED, ("the filter could not start"),
                          ("%s", error.what()));
        return GST_FLOW_ERROR;
    }
    return GST_FLOW_OK;
}

void Finalize(GObject *object) {
    TorvaneElement *self = Self(object);
    delete self->state;
    delete self->properties;
    G_OBJECT_CLASS(torvane_element_parent_class)->finalize(object);
}

void InstallInt(GObjectClass *klass, guint id, const char *name, const char *blurb, int least,
                int most, int byDefault) {
    g_object_class_install_property(
        klass, id,
        g_param_spec_int(name, name, blurb, least, most, byDefault,
                         GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                     GST_PARAM_MUTABLE_PLAYING)));
}

} // namespace

static void torvane_element_init(TorvaneElement *self) {
    self->properties = new Properties();
    self->state = new State();
}

static void torvane_element_class_init(TorvaneElementClass *klass) {
    GST_DEBUG_CATEGORY_INIT(torvane_debug, "torvane", 0, "one-row spike filter");
    GObjectClass *object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    const GParamFlags flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                          GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(
        object, PROP_MODE,
        g_param_spec_enum("mode", "mode", "the filter's rule", ModeType(),
                          int(torvane::kToolDefaultMode), flags));
    const Thresholds t;
    InstallInt(object, PROP_LUMA, "luma", "luma threshold (band modes), 8-bit levels", 0, 255,
               t.luma);
    InstallInt(object, PROP_CHROMA, "chroma", "Cb and Cr threshold (band modes)", 0, 255,
               t.chroma);
    InstallInt(object, PROP_CB, "cb", "Cb threshold over chroma (-1: chroma's)", -1, 255, t.cb);
    InstallInt(object, PROP_CR, "cr", "Cr threshold over chroma (-1: chroma's)", -1, 255, t.cr);
    InstallInt(object, PROP_RED, "red", "red threshold (band modes)", 0, 255, t.red);
    InstallInt(object, PROP_GREEN, "green", "green threshold (band modes)", 0, 255, t.green);
    InstallInt(object, PROP_BLUE, "blue", "blue threshold (band modes)", 0, 255, t.blue);
    const torvane::RepairSettings r;
    InstallInt(object, PROP_MIN_HEIGHT, "min-height",
               "repair: the least height, in 8-bit levels, of a streak's samples", 1, 255,
               r.minHeight);
    InstallInt(object, PROP_RUN_LENGTH, "run-length",
               "repair: the samples a streak runs along its row at least", 1,
               torvane::kMaxRepairRunLength, r.runLength);
    InstallInt(object, PROP_IMPULSE_HEIGHT, "impulse-height",
               "repair: the least height of an impulse, repaired without a run", 1, 255,
               r.impulseHeight);
    g_object_class_install_property(
        object, PROP_FIELDS,
        g_param_spec_enum("fields", "fields", "interlaced pictures", FieldsType(),
                          int(Fields::Auto), flags));
    g_object_class_install_property(
        object, PROP_TEMPORAL,
        g_param_spec_boolean("temporal", "temporal",
                             "repair: use the frames before and after (one frame of latency)",
                             TRUE, flags));

    GstElementClass *element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(
        element, "Video Torvane", "Filter/Effect/Video",
        "Removes one-row spikes (dropout streaks, line noise) column by column",
        "Video Torvane developers");
    gst_element_class_add_static_pad_template(element, &sink_template);
    gst_element_class_add_static_pad_template(element, &src_template);

    GstBaseTransformClass *trans = GST_BASE_TRANSFORM_CLASS(klass);
    trans->submit_input_buffer = SubmitInputBuffer;
    trans->sink_event = SinkEvent;
    trans->query = Query;
    trans->stop = Stop;
    trans->propose_allocation = ProposeAllocation;
    trans->passthrough_on_same_caps = FALSE;
    GST_VIDEO_FILTER_CLASS(klass)->transform_frame = TransformFrame;
}
