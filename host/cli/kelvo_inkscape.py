#!/usr/bin/env python3
"""A Kelvo filter as an Inkscape extension.

Inkscape hands over its document and selection; this script runs `kelvo run` on them and gives
the document back with only the filter's changes: new art in the current layer (or in the group
where the filter put it), changed paint on the objects the filter recoloured, the objects it
removed taken out. Everything else of the document is left as Inkscape wrote it. kelvo works in
points from the page's top left in its SVG; the changes are mapped into each element's own user
space through the document's viewBox and every transform above it.

Written by `kelvo inkscape install` beside the filters' .inx files and their tables
(kelvo_NAME.json: each parameter's action, the item it names and its first-use value).
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import webbrowser

import inkex
from inkex import Transform
from inkex.elements._parser import SVG_PARSER
from lxml import etree

SVG = "http://www.w3.org/2000/svg"
# The elements kelvo reads as art: only they are selected, changed or removed.
ART = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "g"}
# The paint kelvo writes, with the value an absent attribute means.
PAINT = {
    "fill": "#000000", "stroke": "none", "stroke-width": "1", "stroke-linecap": "butt",
    "stroke-linejoin": "miter", "stroke-miterlimit": "4", "fill-rule": "nonzero",
    "opacity": "1", "mix-blend-mode": "normal",
}
KELVO_DATA = ("data-kelvo-fill", "data-kelvo-stroke")


def local_name(element):
    tag = element.tag
    return tag.split("}", 1)[1] if isinstance(tag, str) and "}" in tag else tag


def one_line(text):
    return " ".join(str(text).split())


def in_dialog_words(message):
    """kelvo's command-line words as the dialog's: --uncheck "X" becomes turn off "X"."""
    message = re.sub(r'--uncheck "([^"]*)"', r'turning off "\1"', message)
    message = re.sub(r'--check "([^"]*)"', r'turning on "\1"', message)
    message = re.sub(r'--choose "([^"=]*)=([^"]*)"', r'choosing "\2" in "\1"', message)
    return message


def number(text, default=0.0):
    try:
        value = float(re.match(r"\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)", str(text)).group(1))
        return value if math.isfinite(value) else default
    except (AttributeError, ValueError):
        return default


def same_paint(prop, first, second):
    if prop in ("fill", "stroke"):
        first, second = (first or "none").strip().lower(), (second or "none").strip().lower()
        if first == second:
            return True
        if "none" in (first, second):
            return False
        try:
            return inkex.Color(first).to_rgb() == inkex.Color(second).to_rgb()
        except Exception:  # a paint server, or a colour inkex does not read: compare the text
            return False
    if prop in ("stroke-width", "stroke-miterlimit", "opacity"):
        a, b = number(first, 1.0), number(second, 1.0)
        return abs(a - b) <= 1e-3 * max(1.0, abs(a), abs(b))
    return (first or "").strip() == (second or "").strip()


def set_style_declaration(style, prop, value):
    """The style attribute's text with one declaration set, the others kept as written."""
    parts = [part for part in (style or "").split(";")]
    for index, part in enumerate(parts):
        if part.split(":", 1)[0].strip() == prop:
            parts[index] = prop + ":" + value
            return ";".join(parts)
    kept = ";".join(part for part in parts if part.strip())
    return (kept + ";" if kept else "") + prop + ":" + value


def style_declaration(style, prop):
    for part in (style or "").split(";"):
        if ":" in part and part.split(":", 1)[0].strip() == prop:
            return part.split(":", 1)[1].strip()
    return None


def raw(element, name):
    """An attribute as written. inkex's own get() of style, transform or class writes the attribute
    back in its own form, which would change what the filter never touched."""
    return element.attrib.get(name)


def composed(element):
    """From the element's user space (its own transform included) to the document's, read afresh."""
    transform = Transform()
    while element is not None and isinstance(element.tag, str):
        transform = Transform(raw(element, "transform")) @ transform
        element = element.getparent()
    return transform


def line_scale(transform):
    return math.sqrt(abs(transform.a * transform.d - transform.b * transform.c))


class KelvoFilter(inkex.EffectExtension):
    """Runs one Kelvo filter: its parameters become kelvo's actions, its result is spliced in."""

    def add_arguments(self, pars):
        pars.add_argument("--kelvo", default="kelvo")
        pars.add_argument("--filter", default="")
        pars.add_argument("--page", default="")
        pars.add_argument("--preset", default="0")
        pars.add_argument("--seed", type=int, default=1)
        pars.add_argument("--tumble", type=int, default=0)
        pars.add_argument("--shuffle", type=int, default=0)
        pars.add_argument("--studio", type=inkex.Boolean, default=False)
        # The dialog's items, i<ID>, as the filter's .inx names them.
        seen = set()
        for argument in sys.argv[1:]:
            match = re.match(r"--(i\d+)=", argument)
            if match and match.group(1) not in seen:
                seen.add(match.group(1))
                pars.add_argument("--" + match.group(1), default=None)

    # ---- running kelvo

    def kelvo_program(self):
        """kelvo where install wrote it (absolute, or from this folder), else the one on the PATH."""
        program = self.options.kelvo
        if not os.path.isabs(program) and os.sep in program:
            program = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), program))
        if not os.access(program, os.X_OK):
            program = shutil.which("kelvo") or program
        return program

    def table(self):
        path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kelvo_%s.json" % self.options.filter)
        try:
            with open(path, encoding="utf-8") as stream:
                return json.load(stream)
        except (OSError, ValueError) as error:
            raise inkex.AbortExtension("kelvo: cannot read %s (%s); run kelvo inkscape install again" % (path, error))

    def actions(self):
        """The dialog's actions: the preset, Tumble, then every item changed from its first use, Shuffle."""
        table = self.table()
        actions = []
        changed = {"check": [], "choose": [], "set": []}
        for parameter in table["parameters"]:
            name, action = parameter["parameter"], parameter["action"]
            value = getattr(self.options, name, None)
            if value is None:
                continue
            first, item = parameter["first"], parameter["item"]
            if action == "preset":
                if str(value) != first:
                    actions += ["--preset", str(value)]
            elif action == "set":
                decimals = parameter.get("decimals", 0)
                if abs(number(value) - number(first)) > 0.5 * 10 ** -decimals:
                    changed["set"] += ["--set", "%s=%s" % (item, value)]
            elif action == "check":
                on = str(value).lower() == "true"
                if on != (first == "true"):
                    changed["check"] += ["--check" if on else "--uncheck", item]
            elif action == "choose" and str(value) != first:
                changed["choose"] += ["--choose", "%s=%s" % (item, value)]
        actions += ["--tumble"] * max(0, self.options.tumble)
        # Check boxes and lists first: they enable the boxes that follow.
        actions += changed["check"] + changed["choose"] + changed["set"]
        actions += ["--shuffle"] * max(0, self.options.shuffle)
        return actions

    def marked_copy(self):
        """The document for kelvo, every element without an id given one of ours for the time of the
        run, so that whatever kelvo writes without an id is the filter's new art. The document
        itself gets none of them."""
        self.unnamed = {}
        copy = etree.fromstring(etree.tostring(self.document.getroot()), parser=etree.XMLParser(huge_tree=True))
        used = {element.get("id") for element in self.document.getroot().iter() if isinstance(element.tag, str)}
        count = 0
        for mine, theirs in zip(self.document.getroot().iter(), copy.iter()):
            if isinstance(mine.tag, str) and mine.get("id") is None:
                while "kelvo-unnamed-%d" % count in used:
                    count += 1
                theirs.set("id", "kelvo-unnamed-%d" % count)
                self.unnamed["kelvo-unnamed-%d" % count] = mine
                count += 1
        return copy

    def selected_ids(self):
        ids = []
        for element in self.svg.selection.values():
            if local_name(element) in ART and element.get("id"):
                ids.append(element.get("id"))
        return ids

    def run_kelvo(self, arguments):
        process = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return process.returncode, process.stdout.decode("utf-8", "replace"), process.stderr.decode("utf-8", "replace")

    def fail(self, status, errors):
        lines = [line for line in errors.splitlines() if line.strip()]
        message = next((line for line in reversed(lines) if line.startswith("kelvo:")), lines[-1] if lines else "")
        raise inkex.AbortExtension(one_line(in_dialog_words(message)) or "kelvo ended with status %d" % status)

    def effect(self):
        work = tempfile.mkdtemp(prefix="kelvo-inkscape-")
        try:
            source = os.path.join(work, "drawing.svg")
            with open(source, "wb") as stream:
                stream.write(etree.tostring(self.marked_copy()))
            result = os.path.join(work, "result.svg")
            ids = self.selected_ids()
            selection = ["--select", ",".join(i.replace("\\", "\\\\").replace(",", "\\,") for i in ids)] if ids else []
            if self.options.studio:
                if not self.run_studio(source, selection, result):
                    return False  # Cancel: the document stays as it was
            else:
                arguments = [self.kelvo_program(), "run", self.options.filter, "--in", source, "--quiet",
                             "--seed", str(self.options.seed)] + selection + self.actions() + ["-o", result]
                try:
                    status, _, errors = self.run_kelvo(arguments)
                except OSError as error:
                    raise inkex.AbortExtension("kelvo: cannot run %s (%s)" % (arguments[0], error.strerror))
                if status == 3:
                    return False
                if status != 0:
                    self.fail(status, errors)
            before = None
            if ids:
                # The selected objects as kelvo reads and writes them without the filter: what the
                # filter changed is what differs from this, not from the document's own markup
                # (a gradient kelvo shows as a colour is no change). Chromble with nothing selected
                # changes nothing.
                unchanged = os.path.join(work, "unchanged.svg")
                status, _, errors = self.run_kelvo([self.kelvo_program(), "run", "chromble", "--in", source,
                                                    "--quiet", "-o", unchanged])
                if status != 0:
                    self.fail(status, errors)
                before = etree.parse(unchanged, etree.XMLParser(huge_tree=True)).getroot()
            self.splice(etree.parse(result, etree.XMLParser(huge_tree=True)).getroot(), ids, before)
            return True
        finally:
            for name in os.listdir(work):
                os.remove(os.path.join(work, name))
            os.rmdir(work)

    def run_studio(self, source, selection, result):
        """The studio on the document with the filter's dialog open; True when OK wrote the result."""
        arguments = [self.kelvo_program(), "studio", source] + selection + [
            "--seed", str(self.options.seed), "--open", self.options.filter, "--result", result]
        try:
            process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        except OSError as error:
            raise inkex.AbortExtension("kelvo: cannot run %s (%s)" % (arguments[0], error.strerror))
        line = process.stdout.readline().decode("utf-8", "replace")
        match = re.search(r"(http://\S+)", line)
        if match:
            webbrowser.open(match.group(1))
        _, errors = process.communicate()
        if process.returncode != 0:
            self.fail(process.returncode, errors.decode("utf-8", "replace"))
        return os.path.exists(result)

    # ---- the splice

    def page_transform(self, result):
        """From kelvo's space (points, y down from the page's top left) to the document's user space."""
        root = self.svg
        width_pt = number(result.get("width"), 0) if result.get("width") else 0
        height_pt = number(result.get("height"), 0) if result.get("height") else 0
        box = [number(v) for v in re.split(r"[\s,]+", (root.get("viewBox") or "").strip())] if root.get("viewBox") else []
        if len(box) != 4 or box[2] <= 0 or box[3] <= 0:
            # No viewBox: user units are CSS pixels (0.75 pt), or points when the size is not given.
            scale = 0.75 if root.get("width") else 1.0
            return Transform(scale=(1 / scale, 1 / scale))
        align = (root.get("preserveAspectRatio") or "xMidYMid meet").split()
        sx, sy = width_pt / box[2], height_pt / box[3]
        if align[0] != "none":
            sx = sy = min(sx, sy) if (len(align) < 2 or align[1] != "slice") else max(sx, sy)
        tx = (width_pt - box[2] * sx) / 2 - box[0] * sx
        ty = (height_pt - box[3] * sy) / 2 - box[1] * sy
        return -Transform((sx, 0, 0, sy, tx, ty))

    def splice(self, result, selected, before):
        to_document = self.page_transform(result)
        known = {element.get("id"): element for element in self.svg.iter() if element.get("id")}
        known.update(self.unnamed)
        # Paint changes only on the selection and what it holds, compared with kelvo's own reading.
        painted = {}
        if before is not None:
            kelvo_before = {element.get("id"): element for element in before.iter() if element.get("id")}
            for ident in selected:
                if ident in known:
                    names = {mine: name for name, mine in self.unnamed.items()}
                    for element in known[ident].iter():
                        inner = (element.get("id") or names.get(element)) if isinstance(element.tag, str) else None
                        if inner in kelvo_before:
                            painted[inner] = kelvo_before[inner]
        seen = set()
        current_layer = self.current_layer(known)
        self.used = set(known)
        self.counter = 0
        self.transforms = {}

        def walk(kelvo_parent, inkscape_parent):
            # New art keeps its place among the kept objects: after the one before it in kelvo's order.
            anchor = None
            for child in kelvo_parent:
                if not isinstance(child.tag, str):
                    continue
                if child.get("data-kelvo-guides") == "true":
                    continue  # kelvo's own copy of the document's guides
                if child.get("data-kelvo-layer") is not None:
                    walk(child, None)
                    continue
                ident = child.get("id")
                original = known.get(ident) if ident else None
                # kelvo writes every shape as a path: an object it kept is known by its id alone.
                if original is not None:
                    seen.add(ident)
                    if ident in painted:
                        self.update_paint(original, child, painted[ident], to_document)
                    # The marks of kelvo's recipes: an object the filter changed, or its input.
                    for name, value in child.attrib.items():
                        if name.startswith("data-kelvo-recipe") or name == "data-kelvo-input":
                            original.set(name, value)
                    walk(child, original)
                    if original.getparent() is inkscape_parent:
                        anchor = original
                elif ident is None and local_name(child) == "g" and any(
                        inner.get("id") in known for inner in child.iter() if isinstance(inner.tag, str)):
                    # kelvo's placement of an element it kept as it was: the element is known
                    walk(child, inkscape_parent)
                elif local_name(child) in ART:  # kelvo's definitions and such are not art
                    target = inkscape_parent if inkscape_parent is not None else current_layer
                    element = self.adopt(child, target, to_document)
                    if anchor is not None:
                        anchor.addnext(element)
                    elif inkscape_parent is None:
                        target.append(element)  # above everything in the current layer
                    else:
                        target.insert(0, element)  # below the group's kept objects
                    anchor = element

        walk(result, None)
        # What the filter took away: only objects of the selection, never what kelvo did not read.
        for ident in selected:
            element = known.get(ident)
            if ident not in seen and element is not None and element.getparent() is not None:
                element.getparent().remove(element)

    def current_layer(self, known):
        """The layer Inkscape says is current, else the document's root. (inkex's own lookup
        would add a sodipodi:namedview to a document that has none.)"""
        for child in self.svg:
            if isinstance(child.tag, str) and local_name(child) == "namedview":
                layer = known.get(child.get("{http://www.inkscape.org/namespaces/inkscape}current-layer"))
                if layer is not None and local_name(layer) in ("g", "svg"):
                    return layer
        return self.svg

    def new_id(self, tag):
        prefix = tag if tag in ART else "kelvo"
        while True:
            self.counter += 1
            ident = "%s-kelvo-%d" % (prefix, self.counter)
            if ident not in self.used:
                self.used.add(ident)
                return ident

    def adopt(self, child, parent, to_document):
        """A copy of kelvo's element for `parent`: its coordinates and widths in the parent's user space."""
        if id(parent) not in self.transforms:
            self.transforms[id(parent)] = (parent, -composed(parent) @ to_document)
        to_parent = self.transforms[id(parent)][1]
        copy = etree.fromstring(etree.tostring(child), parser=SVG_PARSER)
        for element in copy.iter():
            if not isinstance(element.tag, str):
                continue
            tag = local_name(element)
            ident = element.get("id")
            if not ident or ident in self.used:
                element.set("id", self.new_id(tag))
            else:
                self.used.add(ident)
            if tag == "path" and element.get("d"):
                element.set("d", str(inkex.Path(element.get("d")).transform(to_parent)))
            if element.get("stroke-width") is not None:
                width = number(element.get("stroke-width"), 1.0) * line_scale(to_parent)
                element.set("stroke-width", "%.6g" % width)
        return copy

    def update_paint(self, original, kelvo, unchanged, to_document):
        """The paint the filter gave an object it kept: what differs from kelvo's reading of it."""
        if local_name(original) == "g" or local_name(kelvo) == "g":
            props = ("opacity", "mix-blend-mode")
        else:
            props = tuple(PAINT)
        to_local = -composed(original) @ to_document
        stroked = (kelvo.get("stroke") or "none") != "none"
        def paint(element, prop):
            if prop == "mix-blend-mode":
                return style_declaration(raw(element, "style"), prop) or PAINT[prop]
            return element.get(prop, PAINT[prop])

        for prop in props:
            value = paint(kelvo, prop)
            if prop.startswith("stroke-") and not stroked:
                continue
            if same_paint(prop, paint(unchanged, prop), value) and (
                    prop not in ("fill", "stroke") or unchanged.get("data-kelvo-" + prop) == kelvo.get("data-kelvo-" + prop)):
                continue
            if prop == "stroke-width":
                value = "%.6g" % (number(value, 1.0) * line_scale(to_local))
            self.set_paint(original, prop, value)
            if prop in ("fill", "stroke"):
                data = "data-kelvo-" + prop
                if kelvo.get(data) is not None:
                    original.set(data, kelvo.get(data))
                elif original.get(data) is not None:
                    del original.attrib[data]

    @staticmethod
    def set_paint(element, prop, value):
        """Sets the property where the element states it: in its style, else its attribute."""
        style = raw(element, "style")
        if style_declaration(style, prop) is not None or raw(element, prop) is None:
            element.attrib["style"] = set_style_declaration(style, prop, value)
        else:
            element.attrib[prop] = value


if __name__ == "__main__":
    KelvoFilter().run()
