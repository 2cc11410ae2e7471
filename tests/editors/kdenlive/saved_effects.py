#!/usr/bin/python3
"""The torvane effects of a Kdenlive project, one line each, as Kdenlive saved them:

    KDENLIVE_ID MODE RED GREEN BLUE

the thresholds in the service's units (0 to 1 for the frei0r plug-in, 8-bit levels for the
MLT service torvane). Kdenlive saves an animated parameter as keyframes,
"00:00:00.000=0.0941177"; a value that does not change is one keyframe, printed as its value.
A parameter the effect lacks prints as "-".

    saved_effects.py PROJECT
"""
import sys
import xml.etree.ElementTree as ElementTree


def only_value(text):
    keyframes = text.split(";")
    if len(keyframes) != 1:
        return "animated:" + text
    return keyframes[0].rpartition("=")[2]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: saved_effects.py PROJECT")
    for effect in ElementTree.parse(sys.argv[1]).iter("filter"):
        properties = {p.get("name"): (p.text or "") for p in effect.iter("property")}
        if properties.get("mlt_service") not in ("torvane", "frei0r.torvane"):
            continue
        fields = [properties.get("kdenlive_id", "-"), properties.get("mode", "-")]
        fields += [only_value(properties[name]) if name in properties else "-"
                   for name in ("red", "green", "blue")]
        print(" ".join(fields))


main()
