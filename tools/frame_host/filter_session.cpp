/*
 * Loads a filter module, keeps one instance of it and drives it by sending selectors through
 * CallFilter. A session must be opened first, since the other functions work on the instance that
 * opening makes; thresholds set in its settings block are the ones later frames and the dialog
 * start from. Closing goes in reverse: instance first, module last.
 */
#include "filter_session.h"

#include "host_standin/host_suites.h"
#include "host_standin/main_window.h"

namespace torvane::frame_host {

using namespace torvane::host_standin;

bool OpenFilterSession(const std::string &modulePath, FilterSession *session, std::string *error) {
    // Filled locally and copied out at the end, so a failure leaves the caller's session as it
    // was.
    FilterSession opened;
    if (!LoadFilterModule(modulePath, &opened.module, error)) {
        return false;
    }
    opened.instance = NewFilterInstance(StandardHostSuites());
    CallFilter(opened.module.entry, kSelectorSetup, opened.instance);
    if (InstanceSettings(opened.instance) == nullptr) {
        DeleteFilterInstance(&opened.instance);
        UnloadFilterModule(&opened.module);
        *error = modulePath + " made no settings block for a new filter instance";
        return false;
    }
    *session = opened;
    return true;
}

void CloseFilterSession(FilterSession *session) {
    // The module must still be loaded here, because its own entry point disposes of the settings
    // block. A session without a record skips this and just unloads.
    if (session->instance.record != nullptr) {
        CallFilter(session->module.entry, kSelectorDispose, session->instance);
            DeleteFilterInstance(&session->instance);
    }
    UnloadFilterModule(&session->module);
}

ThresholdSet SessionThresholds(const FilterSession &session) {
    const NoiseSettings *settings = InstanceSettings(session.instance);
    ThresholdSet thresholds;
    thresholds.red = settings->redThreshold;
    thresholds.green = settings->greenThreshold;
    thresholds.blue = settings->blueThreshold;
    return thresholds;
}

void SetSessionThresholds(const FilterSession &session, const ThresholdSet &thresholds) {
    NoiseSettings *settings = InstanceSettings(session.instance);
    settings->redThreshold = thresholds.red;
    settings->greenThreshold = thresholds.green;
    settings->blueThreshold = thresholds.blue;
}

bool RunSetupDialog(const FilterSession &session, std::string *error) {
    // The dialog's sliders need the trackbar class, and the dialog an owner window.
    if (!RegisterHostControls() || HostMainWindow() == nullptr) {
        *error = "cannot open the setup dialog: no window system (is a display available?)";
        return false;
    }
    // The same selector that made the block on opening; with the block already there, it brings up
    // the dialog.
    CallFilter(session.module.entry, kSelectorSetup, session.instance);
    return true;
}

int64_t FilterOneFrame(const FilterSession &session, HostFrame *source, HostFrame *destination) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    CallFilter(session.module.entry, kSelectorExecute, session.instance, source, destination);
    QueryPerformanceCounter(&after);
    return after.QuadPart - before.QuadPart;
}

} // namespace torvane::frame_host
