// Recipes: every filter command that was confirmed leaves, in the drawing, what is needed to run
// it again: the filter, its record as the dialog opened and at OK, the random draws' state, the
// view, the dialog's actions in the command line's words, its inputs (with a copy of those it
// removed or changed) and a fingerprint of the art it made or changed. An edit runs the recipe
// again, with more actions, in place of the art it made.
//
// In the drawing a recipe is markup no renderer draws, so that the art keeps the structure the
// filter gave it (the JSON export never shows it):
//   data-kelvo-recipe="r1 r3"   on each object a recipe made or changed (top-level objects only)
//   data-kelvo-input="r1"        on each input the command left in the drawing
//   data-kelvo-recipe-r1="JSON"  the recipe itself, on the first object of its art
// The JSON carries a format name, a version and a check (a hash of the rest): a recipe changed by
// hand, or written by a newer version, is refused, never half used.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"

namespace kelvo::session {

struct Recipe {
    static constexpr int kVersion = 1;
    std::string id;      // "r1": unique in its drawing
    std::string filter;  // the plug-in's registered name
    std::optional<std::string> opened;  // the record as the dialog opened; none: the filter's first use
    std::string confirmed;              // the record at OK
    uint64_t seed = 0;                  // the random draws' state as the command began
    float zoom = 1;
    doc::Point center{306, 396};
    std::vector<std::string> actions;  // the dialog's actions in the command line's words
    struct Input {
        std::string id;             // its id in the drawing; "" when it has none
        std::vector<int> selected;  // its objects that were selected, in document order (itself: 0)
        bool consumed = false;      // the command removed it: `copies` holds it
        bool changed = false;       // the command changed it in place: `copies` holds it as it was
        bool marked = true;         // it carries the input mark (kept markup cannot: found by its id)
    };
    std::vector<Input> inputs;  // the selection's objects as the command began, stacking order
    std::string copies;  // exact copies of the consumed and changed inputs, in order (recipe.cpp)
    std::string art;            // the fingerprint of the art as the command left it
    // How the art was moved since, as a whole (kelvo run's --fit-page, --fit-art, --center): an
    // edit places the new art so too (the art of a filter without inputs, else its inputs' copies).
    doc::Matrix placed;
    double placedLineScale = 1;

    // The recipe as stored: JSON with its format, version and check.
    std::string text() const;
    // Throws Error with a one-line reason naming `where`: not a recipe, changed by hand (the check
    // fails), or of a newer version.
    static Recipe parse(const std::string& text, const std::string& where);
};

// (doc::isNoteAttribute knows these names: the document marks changes of them apart.)
inline constexpr const char* kRecipeArtAttribute = "data-kelvo-recipe";
inline constexpr const char* kRecipeInputAttribute = "data-kelvo-input";
inline constexpr const char* kRecipeTextPrefix = "data-kelvo-recipe-";

// The recipes stored in the drawing, by the stacking order of their first object.
std::vector<std::string> recipeIds(const doc::Document& document);
// The recipe as stored; Error when there is none of that id or it cannot be used.
Recipe readRecipe(const doc::Document& document, const std::string& id);
// The top-level objects a recipe made or changed, and the inputs it left, in stacking order.
std::vector<doc::ArtId> recipeArt(const doc::Document& document, const std::string& id);
std::vector<doc::ArtId> recipeInputs(const doc::Document& document, const std::string& id);
// The recipe whose art holds the object (the object or a container of it), if any: the newest
// when several did.
std::optional<std::string> recipeAt(const doc::Document& document, doc::ArtId id);
// A recipe id not used in the drawing.
std::string newRecipeId(const doc::Document& document);
// A hash of the art as our SVG export writes it (its recipe markup left out): equal before a Save
// and after the Open, different once the art is moved, restyled, reshaped or removed.
std::string artFingerprint(const doc::Document& document, const std::vector<doc::ArtId>& art);

// What a filter command did to the document, found by comparing it with a snapshot taken as the
// command began: the objects it made (top-level), the pre-existing objects it changed, and the
// objects of the selection as it began.
class CommandSnapshot {
public:
    explicit CommandSnapshot(const doc::Document& document);
    // The selection's objects as the command began and a copy of those the command removed or
    // changed; the art it made or changed, in stacking order.
    // `inputs`: those the command left in the drawing.
    void finish(const doc::Document& document, Recipe& recipe, std::vector<doc::ArtId>* art,
                std::vector<doc::ArtId>* inputs) const;

private:
    std::vector<std::pair<doc::ArtId, uint64_t>> hashes_;  // every object, sorted by id
    std::vector<doc::ArtId> inputs_;
    std::vector<std::vector<int>> selected_;
    std::unique_ptr<doc::Document> copies_;  // the inputs as they were, in order
};

// Stores the recipe in the document (journaled: inside a command, its step holds it): the marks
// on its art and inputs, and its text on the first object of its art. Nothing when the art is empty.
void storeRecipe(doc::Document& document, const Recipe& recipe, const std::vector<doc::ArtId>& art,
                 const std::vector<doc::ArtId>& inputs);

// The recipe's inputs as they were before it ran, restored and selected as they were then
// (journaled), so that its filter can run again. `replaceArt`: an edit; the recipe's art is
// removed, the inputs it changed are put back in their places, those it removed below its art.
// Else a run of the recipe in another drawing: the copies go on top of the current layer and the
// inputs it left are found by their ids. Throws Error when the inputs cannot be found.
void restoreInputs(doc::Document& document, const Recipe& recipe, bool replaceArt);

}  // namespace kelvo::session
