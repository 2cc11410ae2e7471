#!/usr/bin/python3
"""The frame the element torvane holds for the temporal repair, around what a pipeline does
besides streaming: the latency it reports, the buffers it asks upstream's pool for, new caps
in mid-stream, a flushing seek and the end of the stream. Each case runs the element with
the temporal repair on and off.

    held_frames_test.py PLUGIN_DIR
"""
import os
import sys
import tempfile
import time

FRAME = 40 * 1000 * 1000  # ns: one frame at 25 frames a second


def run_until_end(pipeline, Gst):
    bus = pipeline.get_bus()
    message = bus.timed_pop_filtered(30 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
    assert message is not None, "no end of stream within 30 s"
    assert message.type == Gst.MessageType.EOS, message.parse_error()


def latency(Gst, temporal):
    pipeline = Gst.parse_launch(
        "videotestsrc is-live=true ! video/x-raw,format=I420,width=64,height=48,framerate=25/1"
        f" ! torvane temporal={temporal} ! fakesink sync=true")
    try:
        pipeline.set_state(Gst.State.PLAYING)
        result, _, _ = pipeline.get_state(10 * Gst.SECOND)
        assert result == Gst.StateChangeReturn.SUCCESS, f"not playing: {result}"
        query = Gst.Query.new_latency()
        assert pipeline.query(query), "no answer to the latency query"
        _, least, _ = query.parse_latency()
        return least
    finally:
        pipeline.set_state(Gst.State.NULL)


def pool_buffers(Gst, temporal):
    """The least buffers of the pool the element proposes upstream."""
    caps = "video/x-raw,format=I420,width=64,height=48,framerate=25/1"
    pipeline = Gst.parse_launch(
        f"appsrc name=in format=time caps={caps} ! torvane temporal={temporal} ! fakesink")
    source = pipeline.get_by_name("in")
    try:
        pipeline.set_state(Gst.State.PLAYING)
        buffer = Gst.Buffer.new_wrapped(bytes(64 * 48 * 3 // 2))
        buffer.pts, buffer.duration = 0, FRAME
        assert source.emit("push-buffer", buffer) == Gst.FlowReturn.OK
        # The element proposes its pool once the caps are settled downstream, which the pushed
        # buffer brings about on the streaming thread: ask until then (at most 2 s).
        for _ in range(100):
            query = Gst.Query.new_allocation(Gst.Caps.from_string(caps), True)
            assert source.get_static_pad("src").peer_query(query), "no answer to the allocation query"
            if query.get_n_allocation_pools() > 0:
                return query.parse_nth_allocation_pool(0)[2]
            time.sleep(0.02)
        raise AssertionError("the element proposes no pool")
    finally:
        pipeline.set_state(Gst.State.NULL)


def caps_change(Gst, temporal):
    """Four frames at 64x48, then three at 32x24: seven out, each at its size and time."""
    pipeline = Gst.parse_launch(
        f"appsrc name=in format=time ! torvane temporal={temporal}"
        " ! appsink name=out sync=false")
    source, sink = pipeline.get_by_name("in"), pipeline.get_by_name("out")
    got = []
    sink.set_property("emit-signals", True)

    def on_sample(appsink):
        sample = appsink.emit("pull-sample")
        structure = sample.get_caps().get_structure(0)
        got.append((sample.get_buffer().pts, structure.get_value("width")))
        return Gst.FlowReturn.OK

    sink.connect("new-sample", on_sample)
    try:
        pipeline.set_state(Gst.State.PLAYING)
        n = 0
        for width, height, frames in ((64, 48, 4), (32, 24, 3)):
            source.set_property("caps", Gst.Caps.from_string(
                f"video/x-raw,format=I420,width={width},height={height},framerate=25/1"))
            for _ in range(frames):
                size = width * height * 3 // 2
                buffer = Gst.Buffer.new_wrapped(bytes((n * 37 + i) % 251 for i in range(size)))
                buffer.pts, buffer.duration = n * FRAME, FRAME
                assert source.emit("push-buffer", buffer) == Gst.FlowReturn.OK
                n += 1
        source.emit("end-of-stream")
        run_until_end(pipeline, Gst)
    finally:
        pipeline.set_state(Gst.State.NULL)
    expected = [(i * FRAME, 64 if i < 4 else 32) for i in range(7)]
    assert got == expected, f"temporal={temporal}: {got}, not {expected}"


def flushing_seek(Gst, temporal):
    """Three frames, a flushing seek to 1 s: the next frame out is the one at 1 s."""
    pipeline = Gst.parse_launch(
        "videotestsrc pattern=ball ! video/x-raw,format=NV12,width=64,height=48,framerate=25/1"
        f" ! torvane temporal={temporal} ! appsink name=out sync=false max-buffers=1")
    sink = pipeline.get_by_name("out")
    try:
        pipeline.set_state(Gst.State.PLAYING)
        before = [sink.emit("try-pull-sample", 10 * Gst.SECOND).get_buffer().pts
                  for _ in range(3)]
        assert before == [0, FRAME, 2 * FRAME], before
        assert pipeline.seek_simple(Gst.Format.TIME,
                                    Gst.SeekFlags.FLUSH | Gst.SeekFlags.ACCURATE, Gst.SECOND)
        after = [sink.emit("try-pull-sample", 10 * Gst.SECOND).get_buffer().pts
                 for _ in range(3)]
        assert after == [Gst.SECOND + i * FRAME for i in range(3)], \
            f"temporal={temporal}: after the seek {after}"
    finally:
        pipeline.set_state(Gst.State.NULL)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: held_frames_test.py PLUGIN_DIR")
    plugin_dir = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        os.environ.update(GST_PLUGIN_PATH=plugin_dir, HOME=work, TMPDIR=work,
                          XDG_CACHE_HOME=os.path.join(work, "cache"),
                          GST_REGISTRY=os.path.join(work, "registry.bin"))
        import gi
        gi.require_version("Gst", "1.0")
        from gi.repository import Gst

        Gst.init(None)
        assert Gst.ElementFactory.find("torvane") is not None, f"no torvane in {plugin_dir}"
        added = latency(Gst, "true") - latency(Gst, "false")
        assert added == FRAME, f"the temporal repair reports {added} ns more latency, not one frame"
        held = pool_buffers(Gst, "true") - pool_buffers(Gst, "false")
        assert held == 3, f"the temporal repair asks upstream's pool for {held} more buffers, not 3"
        for temporal in ("true", "false"):
            caps_change(Gst, temporal)
            flushing_seek(Gst, temporal)
    print("held_frames_test: latency, pool, new caps, a flushing seek and the end as they should be")


if __name__ == "__main__":
    main()
