#!/usr/bin/python3
"""Properties of a running GStreamer element reach the plug-in another way than at
start-up: GStreamer 1.22 then passes a string parameter as the char* itself, not a
pointer to it. The mode and a threshold set on the element while it has an instance must
take, and the pipeline must run to its end.

    gstreamer_running_element_test.py PLUGIN_DIR
"""
import os
import sys
import tempfile


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gstreamer_running_element_test.py PLUGIN_DIR")
    plugin_dir = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        # A registry of this run's own, so that GStreamer scans FREI0R_PATH afresh.
        os.environ.update(FREI0R_PATH=plugin_dir, HOME=work,
                          XDG_CACHE_HOME=os.path.join(work, "cache"),
                          GST_REGISTRY=os.path.join(work, "registry.bin"))
        import gi
        gi.require_version("Gst", "1.0")
        from gi.repository import Gst

        Gst.init(None)
        pipeline = Gst.parse_launch(
            "videotestsrc num-buffers=60 pattern=snow"
            " ! video/x-raw,format=BGRA,width=67,height=45,framerate=30/1"
            " ! frei0r-filter-torvane name=filter ! fakesink sync=true")
        element = pipeline.get_by_name("filter")
        try:
            # Prerolled: a frame went through, so the element has its plug-in instance.
            pipeline.set_state(Gst.State.PAUSED)
            result, _, _ = pipeline.get_state(10 * Gst.SECOND)
            assert result == Gst.StateChangeReturn.SUCCESS, f"no preroll: {result}"
            for mode in ("closed", "open", "closed"):
                element.set_property("mode", mode)
                assert element.get_property("mode") == mode, element.get_property("mode")
            element.set_property("red", 0.5)
            assert element.get_property("red") == 128 / 255, element.get_property("red")

            pipeline.set_state(Gst.State.PLAYING)
            message = pipeline.get_bus().timed_pop_filtered(
                30 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
            assert message is not None, "no end of stream within 30 s"
            assert message.type == Gst.MessageType.EOS, message.parse_error()
        finally:
            pipeline.set_state(Gst.State.NULL)
    print("gstreamer_running_element_test: properties of a running element take")


if __name__ == "__main__":
    main()
