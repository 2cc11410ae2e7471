/*
 * Sends frames as raw BGRA bytes to a frame_host child and reads the same number of bytes back for
 * each, with nothing in the stream to mark where a frame begins. Frames are therefore matched by
 * order alone: queue_ holds them as they were sent, and what comes back belongs to its front. Push
 * queues a frame and pumps only when too many are in flight; Finish pumps until the queue is
 * empty, then closes the child's input and checks its exit status.
 */
#include "module_engine.h"

#include "base/exit_status.h"
#include "base/stop_signals.h"
#include "base/tool_error.h"
#include "child_process.h"
#include "filtering/channel_thresholds.h"
#include "frame_host_location.h"
#include "wine_prefix.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <poll.h>
#include <unistd.h>

namespace torvane::video_tool {

namespace {

// The fifth frame pushed makes Push wait until the first has come back, which bounds the memory
// held.
constexpr size_t kFramesInFlight = 4;
// The longest a single poll waits, and so about how long a stop signal can go unnoticed while the
// pipes are idle.
constexpr int kPollMs = 100;
constexpr int kExitWaitMs = 10000;

struct InFlight {
    Frame source;
    std::vector<uint8_t> bytes; // as sent: the frame's rows, or its fields one after another
    size_t written = 0;
};

class ModuleEngine : public FilterEngine {
  public:
    ModuleEngine(const std::vector<std::string> &arguments, const std::string &prefix, int width,
                 int height, bool byField)
        : width_(width), height_(height), byField_(byField),
          child_(arguments, WineEnvironment(prefix), true) {}

    void Push(Frame source, std::vector<FilteredFrame> *ready) override {
        InFlight item;
        // The first five pushes find no spare buffer and allocate one; from the sixth on, the
        // buffer the last Pump gave back is used again.
        item.bytes = std::move(spareBytes_); // the last frame sent's, its size already
        item.bytes.resize(size_t(width_) * 4 * size_t(height_));
        // Copied row by row because a frame's linesize may be wider than its samples, while the
        // stream carries no padding.
        ForEachRow([&](int sent, int row) {
            memcpy(item.bytes.data() + size_t(sent) * RowBytes(),
                   source->data[0] + ptrdiff_t(row) * source->linesize[0], RowBytes());
        });
        item.source = std::move(source);
        queue_.push_back(std::move(item));
        while (queue_.size() > kFramesInFlight) {
            Pump(ready);
        }
    }

    void Finish(std::vector<FilteredFrame> *ready) override {
        while (!queue_.empty()) {
            Pump(ready);
        }
        // End of file on its input tells the child that no more frames come.
        child_.CloseInput();
        const std::optional<int> status = child_.Wait(kExitWaitMs);
        // Comes before the status check because Wait also returns nothing on a stop signal, which
        // would otherwise be reported as a child that did not end.
        ThrowIfStopped();
        if (!status || *status != 0) {
            throw ToolError(kExitModuleEngine, ExitText(status));
        }
    }

  private:
    size_t RowBytes() const { return size_t(width_) * 4; }

    // Visits each frame row with its place in the stream sent: in order, or the top
    // field's rows first and then the bottom field's.
    template <typename Visit> void ForEachRow(Visit visit) const {
        // With 4 rows, places 0, 1, 2, 3 in the stream are rows 0, 2, 1, 3 by field. Push and Pump
        // both use this order, so each row returns to where it came from.
        int sent = 0;
        const int fields = byField_ ? 2 : 1;
        for (int field = 0; field < fields; ++field) {
            for (int row = field; row < height_; row += fields) {
                visit(sent++, row);
            }
        }
    }

    static std::string ExitText(const std::optional<int> &status) {
        if (!status) {
            return "frame_host did not end after its last frame";
        }
        return "frame_host failed with status " + std::to_string(*status) +
               " (its message, if any, is above)";
    }

    // Moves bytes both ways until the oldest frame in flight has come back whole.
    void Pump(std::vector<FilteredFrame> *ready) {
        const size_t frameBytes = queue_.front().bytes.size();
        reading_.resize(frameBytes);
        size_t readBytes = 0;
        while (readBytes < frameBytes) {
            ThrowIfStopped();
            InFlight *unsent = nullptr;
            // The first frame not wholly written is the one to go on with; a later one must not
            // start before it, or their bytes would mix in the stream.
            for (InFlight &item : queue_) {
                if (item.written < item.bytes.size()) {
                    unsent = &item;
                    break;
                }
            }
            pollfd fds[2] = {{child_.outputFd(), POLLIN, 0}, {-1, POLLOUT, 0}};
            // The input is polled only while there is something to send: a pipe with room is ready
            // at once, and the loop would spin instead of waiting for output.
            if (unsent != nullptr) {
                fds[1].fd = child_.inputFd();
            }
            if (poll(fds, unsent != nullptr ? 2 : 1, kPollMs) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw ToolError(kExitModuleEngine, std::string("poll: ") + std::strerror(errno));
            }
            if (unsent != nullptr && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
                // The pipe is non-blocking, so a write may take only part of the frame; written
                // remembers how far it got, even from one Pump to the next. Blocking here could
                // leave both sides stuck, each waiting for the other to read.
                const ssize_t done = write(child_.inputFd(), unsent->bytes.data() + unsent->written,
                                           unsent->bytes.size() - unsent->written);
                if (done > 0) {
                    unsent->written += size_t(done);
                } else if (done < 0 && errno != EAGAIN && errno != EINTR) {
                    ChildEndedEarly();
                }
            }
            if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
                const ssize_t got =
                    read(child_.outputFd(), reading_.data() + readBytes, frameBytes - readBytes);
                if (got > 0) {
                    readBytes += size_t(got);
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ChildEndedEarly();
                }
            }
        }
        InFlight item = std::move(queue_.front());
        queue_.pop_front();
        spareBytes_ = std::move(item.bytes);
        Frame filtered = BlankLike(*item.source, &filtered_);
        ForEachRow([&](int sent, int row) {
            memcpy(filtered->data[0] + ptrdiff_t(row) * filtered->linesize[0],
                   reading_.data() + size_t(sent) * RowBytes(), RowBytes());
        });
        ready->push_back({std::move(item.source), std::move(filtered)});
    }

    [[noreturn]] void ChildEndedEarly() {
        // The child's status is collected first, so that the error can tell a failure from an
        // early but orderly end.
        child_.CloseInput();
        const std::optional<int> status = child_.Wait(kExitWaitMs);
        ThrowIfStopped();
        throw ToolError(kExitModuleEngine, status && *status == 0
                                               ? "frame_host ended before the last frame"
                                               : ExitText(status));
    }

    int width_, height_;
    bool byField_;
    ChildProcess child_;
    std::deque<InFlight> queue_;
    std::vector<uint8_t> reading_; // the frame coming back, kept from frame to frame
    FramePool filtered_;
    std::vector<uint8_t> spareBytes_; // a sent frame's bytes, for the next frame to send
};

} // namespace

std::unique_ptr<FilterEngine> MakeModuleEngine(const ToolOptions &options, int width, int height,
                                              bool byField) {
    // Both fields are sent at the one size given to frame_host; 5 rows would make fields of 3 and
    // 2.
    if (byField && height % 2 != 0) {
        throw ToolError(kExitUnsupportedFormat,
                        "the module engine filters fields of even-height video only: give "
                        "--fields off, or use the native library");
    }
    // Looked for before the prefix is made, so a missing host fails without that work.
    const std::string host = FindFrameHost(options.hostPath);
    const std::string prefix = EnsureWinePrefix();
    // By field, a 1920x1080 frame goes to frame_host as two pictures of 1920x540; the engine
    // itself still gets the full height.
    const int fieldHeight = byField ? height / 2 : height;
    std::vector<std::string> arguments = {
        "wine", host, "--size", std::to_string(width) + "x" + std::to_string(fieldHeight)};
    // Every threshold given, so that the prefix's stored settings never change a result.
    const struct {
        const char *option;
        SampleRole role;
    } channels[] = {
        {"--red", SampleRole::Red}, {"--green", SampleRole::Green}, {"--blue", SampleRole::Blue}};
    for (const auto &channel : channels) {
        arguments.push_back(channel.option);
        arguments.push_back(std::to_string(ThresholdFor(channel.role, options.thresholds)));
    }
    return std::make_unique<ModuleEngine>(arguments, prefix, width, height, byField);
}

} // namespace torvane::video_tool
