// The document commands of a front end where a person works on the drawing directly: selection
// by what is painted, drawing shapes, moving and transforming the selection, arranging it,
// restyling it, and a clipboard. The studio's page and its tests call these; the command line
// could too.
//
// Every change is one step of the document's history (undo and redo take it back whole),
// applied by the host to the document's own geometry. Selecting is not a step: a click never
// pushes the filter the user just ran out of reach of Ctrl+Z. A command that cannot be done
// throws session::Error with a one-line reason and leaves the document as it was.
//
// "The selection" means the selected objects whose container is not itself selected (a group
// selected as one moves as one), in stacking order, bottom first. Objects in hidden or locked
// layers are never hit, selected by a rectangle, or changed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "session/session.h"
#include "session/spatial_index.h"

namespace kelvo::session {

// ---- Selection

// The object painted at `at`, topmost first: a path's fill where it is painted (its fill rule
// decides inside), its stroke within half the width plus `tolerance` points, anything else
// (art without paths of its own) by its bounds. Objects are the children of `context` (an
// entered group), or of every reachable layer when `context` is 0; groups and compound paths
// count as one object. All objects hit, topmost first. With an index of the document (kept up to
// date by the caller) only the objects near the point are looked at; the hits are the same.
std::vector<doc::ArtId> hitsAt(const doc::Document& document, doc::Point at, double tolerance, doc::ArtId context = 0,
                               const SpatialIndex* index = nullptr);

struct PointSelection {
    bool add = false;    // Shift: toggles the object hit, keeps the rest
    bool below = false;  // Alt: the object under the topmost selected one hit there
    bool enter = false;  // double-click: enters the group hit and selects the object inside it
};
// Selects by a click. `context` is the group entered (0: none); entering updates it, a click that
// hits nothing inside it leaves it. Returns the object selected (0 for none).
doc::ArtId selectAt(doc::Document& document, doc::Point at, double tolerance, const PointSelection& how,
                    doc::ArtId* context, const SpatialIndex* index = nullptr);
// Every object whose bounds the rectangle touches.
void selectInRect(doc::Document& document, const doc::Rect& area, bool add, doc::ArtId context = 0,
                  const SpatialIndex* index = nullptr);
void selectAll(doc::Document& document, doc::ArtId context = 0);
void selectNone(doc::Document& document);

std::vector<doc::ArtId> selectedObjects(const doc::Document& document);
std::optional<doc::Rect> selectionBounds(const doc::Document& document);
// Of the objects `selectedObjects` gave: for whoever needs the selection more than once.
std::optional<doc::Rect> selectionBounds(const doc::Document& document, const std::vector<doc::ArtId>& selected);

// The selection's common style: a field is empty where the selected paths differ (or nothing is
// selected). Paint none for a paint flag that is off.
struct SelectionStyle {
    std::optional<Paint> fill, stroke;
    std::optional<float> strokeWidth, opacity;
};
SelectionStyle selectionStyle(const doc::Document& document);
SelectionStyle selectionStyle(const doc::Document& document, const std::vector<doc::ArtId>& selected);

// The selection's objects, bounds and style of one document, each found again only when the
// changes since it was found may have changed it: a dialog's preview that recolours 50,000
// selected paths costs their style, not a walk for which they are nor their bounds. Follows
// every change the document reports (doc::Document::takeChanges), before the next ask; asked
// of another document, it starts again.
class SelectionSummary {
public:
    void follow(const doc::Document::Changes& changes);
    const std::vector<doc::ArtId>& selected(const doc::Document& document);
    const std::optional<doc::Rect>& bounds(const doc::Document& document);
    const SelectionStyle& style(const doc::Document& document);

private:
    const doc::Document* of_ = nullptr;
    bool haveSelected_ = false, haveBounds_ = false, haveStyle_ = false;
    std::vector<doc::ArtId> selected_;
    std::optional<doc::Rect> bounds_;
    SelectionStyle style_;
};

// ---- Drawing

enum class Shape { rectangle, ellipse, polygon, star, line };
struct DrawRequest {
    Shape shape = Shape::rectangle;
    doc::Point from, to;  // where the drag started and where it is now
    int sides = 0;        // polygon (default 6) and star (default 5): 3 to 100
    bool constrain = false;  // square, circle, a line at 45° steps
    bool fromCentre = false; // `from` is the centre (polygons and stars always are)
};
// A closed path (an open one for a line) in the current style on top of the current layer, as
// the step "Draw"; it becomes the selection. A rectangle and an ellipse fill the drag's box; a
// polygon and a star are inscribed in the circle through `to` around `from`, their first point
// straight up; a star's inner points lie at half that radius. Refused for a drag of no size.
doc::ArtId draw(doc::Document& document, const DrawRequest& request);

// ---- Transforming and arranging the selection (each one step)

// `name` names the step ("Move", "Scale", "Rotate"). Stroke widths scale by the square root of
// the matrix's area scale.
void transformSelection(doc::Document& document, const doc::Matrix& matrix, const std::string& name);
doc::Matrix scaling(double sx, double sy, doc::Point origin);
doc::Matrix rotation(double degrees, doc::Point origin);  // counter-clockwise for a positive angle

void deleteSelection(doc::Document& document);
// Copies above each original, moved by `offset`; the copies become the selection.
void duplicateSelection(doc::Document& document, doc::Point offset);
void groupSelection(doc::Document& document);
void ungroupSelection(doc::Document& document);
enum class Order { forward, backward, front, back };
void arrangeSelection(doc::Document& document, Order order);

enum class Edge { left, centre, right, top, middle, bottom };
// Each object of the selection moved so that its edge lines up with the selection's bounds' (or
// the page's, when `toPage`).
void alignSelection(doc::Document& document, Edge edge, bool toPage);
void centreSelectionOnPage(doc::Document& document);
// The selection scaled as one, keeping its proportions, into the page less `margin` points on
// every side, and centred there.
void fitSelectionToPage(doc::Document& document, double margin);

// ---- Style

struct StyleChange {
    std::optional<Paint> fill, stroke;
    std::optional<float> strokeWidth, opacity;
};
// The fields given, on every path of the selection (opacity on the selected objects) as the
// step "Style". Nothing selected: nothing changes.
void restyleSelection(doc::Document& document, const StyleChange& change);
// A colour given as sRGB (three-colour), in the document's colour model (0 gray, 1 three-colour,
// 2 four-colour); other colours as they are.
doc::Colour inColourModel(const doc::Colour& colour, int model);

// The style of the object painted at `at` (its first path's paint, its own opacity); nullopt
// when nothing is painted there.
std::optional<StyleChange> styleAt(const doc::Document& document, doc::Point at, double tolerance);

// ---- Clipboard: copies kept apart from any document, so that they outlive a New or an Open.

class Clipboard {
public:
    Clipboard();
    ~Clipboard();
    // Keeps copies of the selection (replacing what was held). Nothing selected: refused.
    void copy(const doc::Document& document);
    // New copies of what is held on top of the current layer, moved by `offset`; they become the
    // selection, as the step "Paste". Refused when nothing is held.
    void paste(doc::Document& document, doc::Point offset);
    std::size_t size() const;

private:
    std::unique_ptr<doc::Document> held_;
    std::size_t count_ = 0;
};

// Copies the object `id` of `from` with everything below it into `to` at `placement` beside
// `reference`, as `to`'s change (journaled when a command is open there). Symbol instances and
// envelopes come as groups of the paths they show. Returns the copy's id.
doc::ArtId copyArt(const doc::Document& from, doc::ArtId id, doc::Document& to, doc::Placement placement,
                   doc::ArtId reference);

// Runs `change` as one step of the history named `name`; an Error thrown by it rolls back what it
// did and passes on. A step that changes nothing leaves the history as it was. Inside a command
// already open, `change` becomes part of that command (whose owner ends it).
template <class Change>
void asStep(doc::Document& document, const std::string& name, Change&& change) {
    if (document.commandOpen()) {
        change();
        return;
    }
    document.beginCommand();
    try {
        change();
    } catch (...) {
        document.undo();
        document.commitCommand(name);
        throw;
    }
    document.commitCommand(name);
}

}  // namespace kelvo::session
