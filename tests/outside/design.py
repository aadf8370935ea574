"""The window's design as the outside checks expect it, read from design.json.

One copy of the rectangles, texts and tab order for every driver (X11, Wayland,
Wine) and, through bench/CMakeLists.txt, for the benchmark programs. It knows
where things are, in client coordinates at 96 dpi; it does not know how to
reach them: that is the drivers' (drive.py).
"""

import datetime
import json
import os

_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "design.json")


class Design:
    def __init__(self, path=_PATH):
        with open(path, encoding="utf-8") as f:
            self._d = json.load(f)
        self.client = (self._d["client"]["width"], self._d["client"]["height"])
        self.placeholder = self._d["placeholder"]
        self.month_names = self._d["month_names"]
        self.elements = self._d["elements"]
        # The score labels in category order: (name, x, y).
        self.scores = [(row[4], row[5], row[6]) for row in self._d["categories"]]
        self.captions = [row[1] for row in self._d["categories"]]
        # What a screen reader hears for each named element.
        self.names = {e: d["name"] for e, d in self.elements.items() if "name" in d}
        self.unset_score = self._d["names"]["unset_score"]

    def score_names(self, scores=None):
        """What a screen reader hears for the score labels in category order:
        each caption with its score (a string of digits), or with the text for
        no score yet."""
        return [f"{caption} {self.unset_score if scores is None else digit}"
                for caption, digit in zip(self.captions, scores or [None] * len(self.captions))]

    def rect(self, element):
        """An element's left, top, width, height."""
        return tuple(self.elements[element]["rect"])

    def area(self, name):
        """A grab area: an element's rectangle trimmed, or a rectangle of its own."""
        a = self._d["areas"][name]
        if "rect" in a:
            return tuple(a["rect"])
        x, y, w, h = self.rect(a["of"])
        left, top, right, bottom = a.get("trim", (0, 0, 0, 0))
        return (x + left, y + top, w - left - right, h - top - bottom)

    def point(self, name):
        return tuple(self._d["points"][name])

    def spot(self, toolkit, spot):
        """A spot in a month calendar under toolkit ("qt", "win32"), from the
        calendar's top left corner; a negative x counts from its right edge."""
        return tuple(self._d["calendar_spots"][toolkit][spot])

    def month_label(self, offset, today=None):
        """The month label of this month plus offset months."""
        today = today or datetime.date.today()
        m = today.month - 1 + offset
        return f"{self.month_names[m % 12]} - {today.year + m // 12}"
