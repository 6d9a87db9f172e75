// Parsing of `kelvo run` and `kelvo describe` arguments, kept in the order given.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/document.h"
#include "session/command_words.h"
#include "session/session.h"
#include "toolkit/toolkit.h"

namespace kelvo::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dialog action of the command line; --pick carries an artwork point the host converts.
struct DialogAction {
    toolkit::Action action;
    bool preset = false;           // --preset: the list whose first entry is " Reset"
    std::optional<doc::Point> pickAt;
};

using Paint = session::Paint;

struct RunOptions {
    std::string name;
    std::vector<DialogAction> actions;
    std::string input, output, select;
    std::optional<uint64_t> seed;
    std::optional<Paint> fill, stroke;
    std::optional<float> strokeWidth;
    std::optional<int> colourModel;
    std::string swatches;
    double dpi = 72;
    doc::Budget budget;    // --max-segments, --max-objects
    bool cancel = false;
    bool presets = false;  // describe: list the preset entries
    bool entries = false;  // describe: list every list's entries with their indexes
    bool json = false;     // describe: the items as JSON
    std::optional<session::PageSize> page;  // --page: a new drawing's page
    std::optional<float> fitPage;           // --fit-page[=MARGIN]: fit the page to the art, this margin
    std::optional<float> fitArt;            // --fit-art[=MARGIN]: fit the art into the page, this margin
    bool center = false;                    // --center: move the art to the page's centre
    bool quiet = false;                     // --quiet: no warnings
    std::string settings;                   // --settings NAME: the dialog opens with saved settings
    std::string record;                     // --record HEX: ... with a record as Copy as command line gives it
    std::optional<session::Setup::View> view;  // --view ZOOM,X,Y: view 0 as the studio had it
    // A recipe (session/recipe.h) to start from: --edit ID and --from ID name one in the --in
    // drawing, --recipe FILE one written by `kelvo recipe`. NAME may then be left out.
    std::string edit, from, recipe;
    bool replaceEdited = false;
    std::optional<uint64_t> reseed;  // --reseed N: this step's random draws start anew from N  // --replace-edited: edit a recipe whose art was changed since
};

// One step of `run` (a pipeline's steps are parsed one by one) or `describe`, which takes the
// same actions and setup but no output. Throws UsageError with a one-line reason.
RunOptions parseRunOptions(const std::vector<std::string>& arguments, bool describe);
// The placement options of a whole run that contradict one another: --fit-page with --fit-art,
// or with --page. Throws UsageError.
void checkPlacement(const RunOptions& options);
// A colour as the command line writes it: a CSS name, #rgb, #rrggbb, rgb(), cmyk(), gray() or none.
Paint parsePaint(const std::string& text);

// Messages stay on one line (session/command_words.h).
using session::oneLine;
using session::quote;
// A GIMP palette's colours (three-colour), with their names. Palettes are small: a file of
// more than kMaxPaletteBytes or with a line longer than kMaxPaletteLine is refused.
inline constexpr std::size_t kMaxPaletteBytes = 16 << 20, kMaxPaletteLine = 4096;
std::vector<doc::Swatch> readPalette(const std::string& path);

}  // namespace kelvo::cli
