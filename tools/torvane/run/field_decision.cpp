#include "field_decision.h"

#include "base/messages.h"

namespace torvane::video_tool {

namespace {

bool Interlaced(AVFieldOrder order) {
    return order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB ||
           order == AV_FIELD_BT;
}

} // namespace

FieldDecision DecideFields(FieldChoice choice, bool repairsInterlaced,
                           const AVCodecParameters &stream, const AVFrame *firstFrame) {
    FieldDecision decision;
    decision.order = stream.field_order;
    if (stream.field_order == AV_FIELD_UNKNOWN && firstFrame != nullptr &&
        firstFrame->interlaced_frame) {
        decision.order = firstFrame->top_field_first ? AV_FIELD_TT : AV_FIELD_BB;
    }
    if (choice != FieldChoice::Auto) {
        decision.byField = choice == FieldChoice::On;
        return decision;
    }
    const bool interlaced = Interlaced(decision.order);
    decision.interlacedRepair = interlaced && repairsInterlaced;
    decision.byField = interlaced && !repairsInterlaced;
    if (interlaced && stream.field_order == AV_FIELD_UNKNOWN) {
        Note(std::string("the stream tells no field order, its frames say interlaced, ") +
             (decision.order == AV_FIELD_TT ? "top" : "bottom") + " field first: " +
             (repairsInterlaced ? "repairing it as interlaced" : "filtering each field alone"));
    }
    return decision;
}

} // namespace torvane::video_tool
