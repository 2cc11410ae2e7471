#!/usr/bin/env python3
"""Prints each filter of a Shotcut project that names our frei0r service, one a line:
mlt_service shotcut:filter mode red green blue ('-' for a property it lacks)."""
import sys
import xml.etree.ElementTree as ElementTree

FIELDS = ("mlt_service", "shotcut:filter", "mode", "red", "green", "blue")

for element in ElementTree.parse(sys.argv[1]).iter("filter"):
    properties = {p.get("name"): (p.text or "").strip() for p in element.iter("property")}
    if properties.get("mlt_service") == "frei0r.torvane" or properties.get("shotcut:filter") == "torvane":
        print(" ".join(properties.get(name) or "-" for name in FIELDS))
