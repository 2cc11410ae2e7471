#include "frame_stream.h"

#include "raw_frame_io.h"
#include "stream_report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace torvane::frame_host {

using namespace torvane::host_standin;

// Reading, filtering and writing overlap: a reader thread fills frame slots from the
// input, the calling thread runs each through the module, a writer thread sends them
// on, so a frame's pipe transfers cost no time of the module's.

namespace {

int64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double TicksToSeconds(int64_t ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(ticks) / double(frequency.QuadPart);
}

// Slots cycle free -> read -> filtered -> free. Three keep every stage busy; a fourth
// absorbs uneven pipe timing. Big frames get fewer, down to one (stages then take turns).
constexpr size_t kMostSlots = 4;
constexpr size_t kSlotMemoryBudget = size_t(512) << 20;

struct FrameSlot {
    HostFrame source;
    HostFrame destination;
    std::vector<uint8_t> packed; // the stream's rows, only with row padding
};

// Win32's slim lock and condition variable: under Wine they wait and wake inside the
// process, where the C++ runtime's (semaphores) take a wine server round trip each time,
// which at small frames costs more than the pipe transfers.
struct Signal {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
};

class Hold {
  public:
    explicit Hold(Signal &signal) : signal_(signal) { AcquireSRWLockExclusive(&signal_.lock); }
    ~Hold() { ReleaseSRWLockExclusive(&signal_.lock); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    template <typename Ready> void WaitUntil(Ready ready) {
        while (!ready()) {
            SleepConditionVariableSRW(&signal_.changed, &signal_.lock, INFINITE, 0);
        }
    }
    // False when the time ran out first.
    template <typename Ready> bool WaitUntil(Ready ready, DWORD timeoutMs) {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (!ready()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                return false;
            }
            SleepConditionVariableSRW(&signal_.changed, &signal_.lock, DWORD(deadline - now), 0);
        }
        return true;
    }
    void WakeAll() { WakeAllConditionVariable(&signal_.changed); }

  private:
    Signal &signal_;
};

struct Pipeline {
    Signal signal;
    std::vector<std::unique_ptr<FrameSlot>> slots;
    std::deque<size_t> freeSlots, readSlots, filteredSlots;
    bool readerDone = false;
    bool filterDone = false;
    bool writerDone = false;
    bool stop = false; // the output failed: every stage winds down

    // The reader's last word: End, ShortFrame or Failed.
    FrameReadStatus endStatus = FrameReadStatus::End;
    size_t shortFrameBytes = 0;
    bool writeFailed = false;
    int64_t framesWritten = 0;
    int64_t finishedAt = 0;
};

uint8_t *Bytes(HostFrame &frame) {
    return reinterpret_cast<uint8_t *>(frame.storage.data());
}

// Padding the module copies but the stream never shows; a pattern makes leaks visible.
void FillPadding(const FrameGeometry &g, HostFrame *frame) {
    for (int32_t row = 0; row < g.height; ++row) {
        for (int32_t column = g.width; column < StridePixels(g); ++column) {
            frame->storage[size_t(row) * size_t(StridePixels(g)) + size_t(column)] = 0xA5C35A3Cu;
        }
    }
}

std::unique_ptr<FrameSlot> NewSlot(const FrameGeometry &g) {
    std::unique_ptr<FrameSlot> slot(new (std::nothrow) FrameSlot);
    if (!slot) {
        return slot;
    }
    try {
        slot->source = MakeHostFrame(g.width, g.height, StridePixels(g));
        slot->destination = MakeHostFrame(g.width, g.height, StridePixels(g));
        if (g.pad > 0) {
            slot->packed.resize(PackedFrameBytes(g));
            FillPadding(g, &slot->source);
        }
    } catch (const std::bad_alloc &) {
        slot.reset();
    }
    return slot;
}

bool AllocateSlots(const FrameGeometry &g, Pipeline *pipeline) {
    const size_t hostFrameBytes = size_t(StridePixels(g)) * size_t(g.height) * 4;
    const size_t slotBytes = 2 * hostFrameBytes + (g.pad > 0 ? PackedFrameBytes(g) : 0);
    size_t wanted = kSlotMemoryBudget / slotBytes;
    wanted = wanted < 1 ? 1 : (wanted > kMostSlots ? kMostSlots : wanted);
    while (pipeline->slots.size() < wanted) {
        std::unique_ptr<FrameSlot> slot = NewSlot(g);
        if (!slot) {
            break;
        }
        pipeline->freeSlots.push_back(pipeline->slots.size());
        pipeline->slots.push_back(std::move(slot));
    }
    return !pipeline->slots.empty();
}

FrameReadStatus ReadIntoSlot(int fd, const FrameGeometry &g, FrameSlot *slot, size_t *got) {
    const size_t frameBytes = PackedFrameBytes(g);
    if (g.pad == 0) {
        return ReadWholeFrame(fd, Bytes(slot->source), frameBytes, got);
    }
    const FrameReadStatus status = ReadWholeFrame(fd, slot->packed.data(), frameBytes, got);
    if (status == FrameReadStatus::Frame) {
        const size_t rowBytes = size_t(g.width) * 4;
        for (int32_t row = 0; row < g.height; ++row) {
            std::memcpy(Bytes(slot->source) + size_t(row) * size_t(slot->source.rowBytes),
                        slot->packed.data() + size_t(row) * rowBytes, rowBytes);
        }
    }
    return status;
}

bool WriteFromSlot(int fd, const FrameGeometry &g, FrameSlot *slot) {
    const size_t frameBytes = PackedFrameBytes(g);
    if (g.pad == 0) {
        return WriteWholeFrame(fd, Bytes(slot->destination), frameBytes);
    }
    const size_t rowBytes = size_t(g.width) * 4;
    for (int32_t row = 0; row < g.height; ++row) {
        std::memcpy(slot->packed.data() + size_t(row) * rowBytes,
                    Bytes(slot->destination) + size_t(row) * size_t(slot->destination.rowBytes),
                    rowBytes);
    }
    return WriteWholeFrame(fd, slot->packed.data(), frameBytes);
}

// Takes the pipeline by shared pointer: if the output fails while this thread waits in a
// read that never returns, it is left behind, and what it reads into must stay alive.
void ReadFrames(std::shared_ptr<Pipeline> pipeline, int fd, FrameGeometry g, int64_t limit) {
    Pipeline &p = *pipeline;
    for (int64_t framesRead = 0; limit < 0 || framesRead < limit; ++framesRead) {
        size_t index = 0;
        {
            Hold hold(p.signal);
            hold.WaitUntil([&] { return p.stop || !p.freeSlots.empty(); });
            if (p.stop) {
                break;
            }
            index = p.freeSlots.front();
            p.freeSlots.pop_front();
        }
        size_t got = 0;
        const FrameReadStatus status = ReadIntoSlot(fd, g, p.slots[index].get(), &got);
        Hold hold(p.signal);
        if (status != FrameReadStatus::Frame) {
            p.endStatus = status;
            p.shortFrameBytes = got;
            p.freeSlots.push_back(index);
            break;
        }
        p.readSlots.push_back(index);
        hold.WakeAll();
    }
    Hold hold(p.signal);
    p.readerDone = true;
    hold.WakeAll();
}

void ShowProgress(const StreamOptions &options, int64_t frames, double elapsed, bool last) {
    const std::string line = FormatProgressLine(frames, options.expectedFrames, elapsed);
    // Pads over a longer earlier line.
    std::fprintf(stderr, "\rframe_host: %-60s%s", line.c_str(), last ? "\n" : "");
    std::fflush(stderr);
}

void WriteFrames(Pipeline *pipeline, int fd, StreamOptions options, int64_t start) {
    Pipeline &p = *pipeline;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const int64_t progressInterval = frequency.QuadPart / 4;
    int64_t lastProgress = start;
    for (;;) {
        size_t index = 0;
        {
            Hold hold(p.signal);
            hold.WaitUntil([&] { return !p.filteredSlots.empty() || p.filterDone; });
            if (p.filteredSlots.empty()) {
                break;
            }
            index = p.filteredSlots.front();
            p.filteredSlots.pop_front();
        }
        const bool written = WriteFromSlot(fd, options.geometry, p.slots[index].get());
        int64_t frames = 0;
        {
            Hold hold(p.signal);
            if (!written) {
                p.writeFailed = true;
                p.stop = true;
                hold.WakeAll();
                break;
            }
            frames = ++p.framesWritten;
            // Last out, first in again: its buffers are the likeliest still in the cache.
            p.freeSlots.push_front(index);
            hold.WakeAll();
        }
        if (options.progress && Now() - lastProgress >= progressInterval) {
            lastProgress = Now();
            ShowProgress(options, frames, TicksToSeconds(lastProgress - start), false);
        }
    }
    Hold hold(p.signal);
    p.finishedAt = Now();
    p.writerDone = true;
    hold.WakeAll();
}

StreamOutcome OutcomeOf(const Pipeline &p) {
    if (p.writeFailed) {
        return StreamOutcome::WriteFailed;
    }
    switch (p.endStatus) {
    case FrameReadStatus::ShortFrame:
        return StreamOutcome::ShortInput;
    case FrameReadStatus::Failed:
        return StreamOutcome::ReadFailed;
    default:
        return StreamOutcome::Done;
    }
}

} // namespace

StreamResult StreamFrames(const FilterSession &session, int inFd, int outFd,
                          const StreamOptions &options) {
    StreamResult result;
    std::shared_ptr<Pipeline> pipeline(new (std::nothrow) Pipeline);
    if (!pipeline || !AllocateSlots(options.geometry, pipeline.get())) {
        result.outcome = StreamOutcome::OutOfMemory;
        return result;
    }
    Pipeline &p = *pipeline;
    const int64_t start = Now();
    std::thread reader(ReadFrames, pipeline, inFd, options.geometry, options.frameLimit);
    std::thread writer(WriteFrames, pipeline.get(), outFd, options, start);

    int64_t passTicks = 0;
    for (;;) {
        size_t index = 0;
        {
            Hold hold(p.signal);
            hold.WaitUntil([&] { return p.stop || !p.readSlots.empty() || p.readerDone; });
            if (p.stop || p.readSlots.empty()) {
                break;
            }
            index = p.readSlots.front();
            p.readSlots.pop_front();
        }
        FrameSlot *slot = p.slots[index].get();
        passTicks += FilterOneFrame(session, &slot->source, &slot->destination);
        Hold hold(p.signal);
        p.filteredSlots.push_back(index);
        hold.WakeAll();
    }
    {
        Hold hold(p.signal);
        p.filterDone = true;
        hold.WakeAll();
    }
    writer.join();
    bool readerFinished = true;
    {
        Hold hold(p.signal);
        // Without a failure the reader has finished or is about to; after one, a reader
        // waiting for a slot has seen stop, but one inside a read may never return.
        if (p.stop) {
            readerFinished = hold.WaitUntil([&] { return p.readerDone; }, 200);
        }
    }
    if (readerFinished) {
        reader.join();
    } else {
        reader.detach();
    }

    Hold hold(p.signal);
    result.outcome = OutcomeOf(p);
    result.frames = p.framesWritten;
    result.shortFrameBytes = p.shortFrameBytes;
    result.passSeconds = TicksToSeconds(passTicks);
    result.streamSeconds = TicksToSeconds(p.finishedAt - start);
    if (options.progress) {
        ShowProgress(options, result.frames, result.streamSeconds, true);
    }
    return result;
}

std::string DescribeStreamFailure(const StreamResult &result, size_t frameBytes) {
    const std::string frameNumber = std::to_string(result.frames + 1);
    switch (result.outcome) {
    case StreamOutcome::Done:
        return std::string();
    case StreamOutcome::ShortInput:
        return "the input ended inside frame " + frameNumber + " (" +
               std::to_string(result.shortFrameBytes) + " of " + std::to_string(frameBytes) +
               " bytes); the " + std::to_string(result.frames) +
               " whole frames before it were filtered. Is --size right?";
    case StreamOutcome::ReadFailed:
        return "cannot read frame " + frameNumber + " from the input";
    case StreamOutcome::WriteFailed:
        return "cannot write frame " + frameNumber + " to the output (closed or full?)";
    case StreamOutcome::OutOfMemory:
        return "not enough memory for two frames of " + std::to_string(frameBytes) + " bytes";
    }
    return std::string();
}

} // namespace torvane::frame_host
