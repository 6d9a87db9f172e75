#!/usr/bin/python3
"""Kelvo's filters inside Debian's Inkscape, headless.

    inkscape_test.py KELVO

installs the extensions into a fresh Inkscape profile (kelvo inkscape install), checks the .inx
files against Inkscape's schema and that Inkscape loads them without a word, then runs each of
the five extensions by its action id on tests/inkscape/drawing.svg (text, an image, a clip path,
guides, layers, transforms). The result must hold the filter's art where `kelvo run` puts it and
every other node as Inkscape writes the drawing without the filter (compared node by node). A
missing Inkscape or X server fails the test; it never skips.
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, "/usr/share/inkscape/extensions")
import inkex  # noqa: E402
from inkex import Transform  # noqa: E402
from lxml import etree  # noqa: E402

KELVO = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "kelvo"
HERE = os.path.dirname(os.path.abspath(__file__))
DRAWING = os.path.join(HERE, "drawing.svg")
SVG_NS = "{http://www.w3.org/2000/svg}"
INKSCAPE_NS = "{http://www.inkscape.org/namespaces/inkscape}"
# What Inkscape itself writes of its window into the document it hands an extension.
VIEW_STATE = {INKSCAPE_NS + name for name in ("zoom", "cx", "cy", "window-width", "window-height", "window-x",
                                              "window-y", "window-maximized", "current-layer")}
PAINT = {"style", "fill", "stroke", "stroke-width", "opacity", "data-kelvo-fill", "data-kelvo-stroke"}
PT_PER_MM = 72 / 25.4

# Each extension: the objects selected, and the kelvo run it stands for.
FILTERS = {
    "tessivo": [],
    "ravelo": [],
    "volutia": [],
    "quadrel": ["box"],
    "chromble": ["box", "wave"],
}


def environment(profile):
    env = dict(os.environ, INKSCAPE_PROFILE_DIR=profile)
    # Inkscape runs its extensions with the first python3 on the path: Debian's, which has lxml.
    env["PATH"] = "/usr/bin:" + env.get("PATH", "")
    return env


def inkscape(profile, drawing, actions, output):
    """Inkscape with its window on a virtual screen (extension actions need it); saves as Inkscape SVG."""
    for program in ("inkscape", "xvfb-run"):
        if shutil.which(program) is None:
            raise AssertionError("%s is missing (tools/install-deps.sh installs it)" % program)
    arguments = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "inkscape", "-g",
                 "--actions=" + ";".join(actions + ["export-filename:" + output, "export-do", "quit-immediate"]),
                 drawing]
    process = subprocess.run(arguments, env=environment(profile), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=120)
    log = process.stderr.decode("utf-8", "replace")
    if process.returncode != 0 or not os.path.exists(output):
        raise AssertionError("inkscape %s failed (%d): %s" % (";".join(actions), process.returncode, log[-2000:]))
    return log


def kelvo(*arguments):
    process = subprocess.run([KELVO] + list(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if process.returncode != 0:
        raise AssertionError("kelvo %s: %s" % (" ".join(arguments), process.stderr.decode()))
    return process.stdout.decode()


def composed(element):
    transform = Transform()
    while element is not None and isinstance(element.tag, str):
        transform = Transform(element.attrib.get("transform")) @ transform
        element = element.getparent()
    return transform


def boxes_in_points(paths, to_points):
    """The bounds of each path in kelvo's space (points, y down from the page's top left), sorted."""
    boxes = []
    for path in paths:
        box = inkex.Path(path.attrib["d"]).transform(to_points @ composed(path)).bounding_box()
        boxes.append((round(box.left, 1), round(box.top, 1), round(box.right, 1), round(box.bottom, 1)))
    return sorted(boxes)


def close(first, second, tolerance=0.15):
    return len(first) == len(second) and all(
        all(abs(a - b) <= tolerance for a, b in zip(x, y)) for x, y in zip(first, second))


class InkscapeExtensions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="inkscape-extensions-test-")
        cls.profile = os.path.join(cls.work, "profile")
        os.makedirs(cls.profile)
        process = subprocess.run([KELVO, "inkscape", "install", "--user"], env=environment(cls.profile),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        assert process.returncode == 0, process.stderr.decode()
        cls.extensions = os.path.join(cls.profile, "extensions", "kelvo")
        cls.drawing = os.path.join(cls.work, "drawing.svg")
        shutil.copy(DRAWING, cls.drawing)
        # The drawing as Inkscape writes it without any filter: what every result is compared with.
        cls.baseline_path = os.path.join(cls.work, "baseline.svg")
        cls.baseline_log = inkscape(cls.profile, cls.drawing, [], cls.baseline_path)
        cls.baseline = etree.parse(cls.baseline_path).getroot()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_extensions_validate_and_load_without_a_word(self):
        schema = etree.RelaxNG(etree.parse("/usr/share/inkscape/extensions/inkscape.extension.rng"))
        names = sorted(name for name in os.listdir(self.extensions) if name.endswith(".inx"))
        self.assertEqual(len(names), 10, names)
        for name in names:
            self.assertTrue(schema.validate(etree.parse(os.path.join(self.extensions, name))),
                            "%s: %s" % (name, schema.error_log.last_error))
        errors_log = os.path.join(self.profile, "extension-errors.log")
        errors = ""
        if os.path.exists(errors_log):
            with open(errors_log, encoding="utf-8") as stream:
                errors = stream.read()
        self.assertNotIn("kelvo", errors.lower())
        self.assertNotIn("kelvo", self.baseline_log.lower(), "Inkscape says nothing of the extensions")

    def result_of(self, name, selection):
        output = os.path.join(self.work, name + ".svg")
        actions = (["select-by-id:" + ",".join(selection)] if selection else []) + ["org.kelvo.%s.noprefs" % name]
        log = inkscape(self.profile, self.drawing, actions, output)
        self.assertNotIn("kelvo", log.lower(), log)
        return etree.parse(output).getroot()

    def compare(self, base, result, removed, changed):
        """Every node of the baseline, in order, with its attributes and text, less what the filter did."""
        def fresh(child):  # the filter's new art: every element of it has an id the drawing lacks
            return isinstance(child.tag, str) and child.get("id") is not None and child.get("id") not in self.baseline_ids
        new = [child for child in result if fresh(child)]
        kept = [child for child in result if not fresh(child)]
        wanted = [child for child in base if not (isinstance(child.tag, str) and child.get("id") in removed)]
        self.assertEqual([c.get("id") for c in kept if isinstance(c.tag, str)],
                         [c.get("id") for c in wanted if isinstance(c.tag, str)], "children of %s" % base.get("id"))
        for first, second in zip([c for c in wanted if isinstance(c.tag, str)], [c for c in kept if isinstance(c.tag, str)]):
            ident = first.get("id")
            self.assertEqual(first.tag, second.tag, ident)
            skip = VIEW_STATE if first.tag.endswith("namedview") else PAINT if ident in changed else set()
            # The marks of kelvo's recipe on what the filter changed or read (its inputs) come along.
            marks = {k for k in second.attrib if k.startswith("data-kelvo-recipe") or k == "data-kelvo-input"}
            if marks:
                self.assertIn(ident, self.selection, "recipe marks only on the selection: %s" % ident)
            self.assertEqual({k: v for k, v in first.attrib.items() if k not in skip},
                             {k: v for k, v in second.attrib.items() if k not in skip and k not in marks}, ident)
            self.assertEqual((first.text or "").strip(), (second.text or "").strip(), ident)
            new += self.compare(first, second, removed, changed)
        return new

    def test_each_filter_changes_only_its_art(self):
        self.baseline_ids = {e.get("id") for e in self.baseline.iter() if isinstance(e.tag, str) and e.get("id")}
        to_points = Transform(scale=(PT_PER_MM, PT_PER_MM))  # the drawing's viewBox is its size in mm
        for name, selection in FILTERS.items():
            with self.subTest(filter=name):
                result = self.result_of(name, selection)
                reference_path = os.path.join(self.work, name + "-kelvo.svg")
                select = ["--select", ",".join(selection)] if selection else []
                kelvo("run", name, "--in", self.drawing, "--seed", "1", "--quiet", *select, "-o", reference_path)
                reference = etree.parse(reference_path).getroot()
                kept_ids = {e.get("id") for e in reference.iter() if e.get("id")}
                removed = {i for i in selection if i not in kept_ids}
                changed = set(selection) if name == "chromble" else set()
                self.selection = set(selection)

                new = self.compare(self.baseline, result, removed, changed)
                self.assertEqual(bool(new), not changed, "%s: new art only where the filter draws" % name)
                new_paths = [p for element in new for p in element.iter(SVG_NS + "path")]
                reference_paths = [p for p in reference.iter(SVG_NS + "path") if not p.get("id")]
                self.assertTrue(close(boxes_in_points(new_paths, to_points), boxes_in_points(reference_paths, Transform())),
                                "%s: the art is not where kelvo run puts it" % name)
                layer = {e.get("id"): e for e in result.iter()}["layer1"]
                for element in new:
                    self.assertIs(element.getparent(), layer, "%s: new art goes to the current layer" % name)

                for ident in changed:  # recoloured in place: the colour and kelvo's data attributes as kelvo gave them
                    ours = {e.get("id"): e for e in result.iter()}[ident]
                    theirs = {e.get("id"): e for e in reference.iter()}[ident]
                    style = ours.attrib.get("style", "")
                    for prop in ("fill", "stroke"):
                        shown = re.search(prop + r":([^;]+)", style)
                        value = shown.group(1) if shown else ours.get(prop)
                        self.assertEqual(inkex.Color(value).to_rgb(), inkex.Color(theirs.get(prop)).to_rgb(), ident)

    def test_the_dialogs_settings_reach_the_filter(self):
        # As Inkscape keeps a dialog's last settings: the preset, a value box, the seed.
        preferences = os.path.join(self.profile, "preferences.xml")
        tree = etree.parse(preferences)
        group = next(e for e in tree.iter() if e.get("id") == "extensions")
        for key, value in (("preset", "3"), ("i28", "3"), ("seed", "5"), ("tumble", "1")):
            group.set("org.kelvo.tessivo." + key, value)
        tree.write(preferences)
        try:
            result = self.result_of("tessivo", [])
        finally:
            for key in ("preset", "i28", "seed", "tumble"):
                group.attrib.pop("org.kelvo.tessivo." + key)
            tree.write(preferences)
        reference = os.path.join(self.work, "tessivo-settings.svg")
        kelvo("run", "tessivo", "--in", self.drawing, "--preset", "3", "--tumble", "--set", "number of edges=3",
              "--seed", "5", "--quiet", "-o", reference)
        baseline_ids = {e.get("id") for e in self.baseline.iter() if isinstance(e.tag, str) and e.get("id")}
        new_paths = [p for p in result.iter(SVG_NS + "path") if p.get("id") not in baseline_ids]
        reference_paths = [p for p in etree.parse(reference).getroot().iter(SVG_NS + "path") if not p.get("id")]
        self.assertTrue(close(boxes_in_points(new_paths, Transform(scale=(PT_PER_MM, PT_PER_MM))),
                              boxes_in_points(reference_paths, Transform())))

    def test_a_round_trip_through_inkscape_keeps_colours_and_kelvo_data(self):
        drawn = os.path.join(self.work, "drawn.svg")
        kelvo("run", "tessivo", "--seed", "4", "--preset", "3", "--fill", "cmyk(0.1, 0.9, 0.8, 0)", "--stroke", "gray(0.3)",
              "--quiet", "-o", drawn)
        saved = os.path.join(self.work, "saved.svg")
        inkscape(self.profile, drawn, [], saved)
        with open(saved, encoding="utf-8") as stream:
            text = stream.read()
        self.assertIn('data-kelvo-fill="cmyk(0.1, 0.9, 0.8, 0)"', text)
        self.assertIn('data-kelvo-stroke="gray(0.3)"', text)
        before = kelvo("run", "chromble", "--in", drawn, "--quiet", "-o", "-")
        after = kelvo("run", "chromble", "--in", saved, "--quiet", "-o", "-")
        colours = re.compile(r'(?:fill|stroke|data-kelvo-fill|data-kelvo-stroke|stroke-width)="[^"]*"')
        self.assertEqual(colours.findall(before), colours.findall(after))

    def test_objects_without_ids_stay_single_and_new_art_gets_ids(self):
        # Hand-written SVG, as the script may get it: nothing has an id, and a path sits in a group.
        drawing = os.path.join(self.work, "plain.svg")
        with open(drawing, "w", encoding="utf-8") as stream:
            stream.write('<svg xmlns="http://www.w3.org/2000/svg" width="400pt" height="300pt" viewBox="0 0 400 300">'
                         '<g><path d="M 10 10 L 50 10 L 50 50 Z" fill="#336699"/></g><rect x="60" y="60" width="9" height="9"/>'
                         '</svg>')
        script = os.path.join(self.extensions, "kelvo_inkscape.py")
        process = subprocess.run(["/usr/bin/python3", script, "--kelvo=" + KELVO, "--filter=volutia", drawing],
                                 env=dict(os.environ, PYTHONPATH="/usr/share/inkscape/extensions"),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(process.returncode, 0, process.stderr.decode())
        result = etree.fromstring(process.stdout)
        unnamed = [e for e in result.iter() if isinstance(e.tag, str) and e.tag != SVG_NS + "svg" and e.get("id") is None]
        self.assertEqual([e.tag for e in unnamed], [SVG_NS + "g", SVG_NS + "path", SVG_NS + "rect"], "kept once, as they were")
        new = [e for e in result.iter(SVG_NS + "path") if e.get("id")]
        self.assertTrue(new and all(e.getparent() is result for e in new), "the spiral, in the document's root (no layer)")

    def test_a_refused_setting_is_one_line_in_dialog_words_and_changes_nothing(self):
        script = os.path.join(self.extensions, "kelvo_inkscape.py")
        process = subprocess.run(["/usr/bin/python3", script, "--kelvo=" + KELVO, "--filter=tessivo", "--i5=40.00",
                                  self.drawing], env=dict(os.environ, PYTHONPATH="/usr/share/inkscape/extensions"),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertNotEqual(process.returncode, 0)
        self.assertEqual(process.stdout, b"", "no document comes back")
        self.assertEqual(process.stderr.decode().strip(),
                         'kelvo: item "Teeth height(p) #2" is disabled; turning off "Link edges" enables it')


if __name__ == "__main__":
    unittest.main(verbosity=2)
