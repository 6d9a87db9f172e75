// A working session: one host with the plug-ins found and started, a document set up the way the
// command line's setup options say, and filter commands run through a driver. The `kelvo`
// command line and the studio's server both work through it; host/cli only parses and reports.
//
// Everything here runs on one thread: the plug-ins assume one user-interface thread, and the
// host is the only one in the process (host::Host::current()).
#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/document.h"
#include "loader/loader.h"
#include "session/page.h"
#include "session/recipe.h"
#include "session/settings.h"
#include "suites/host.h"
#include "toolkit/toolkit.h"

namespace kelvo::session {

// A bad setup: an unknown object to select, say. The message is one line.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A recipe whose art was changed since it ran (moved, restyled, removed): replacing it loses
// those changes, so a front end asks first.
class EditedError : public Error {
public:
    using Error::Error;
};

// A paint given by the user: a colour, or none.
struct Paint {
    bool none = false;
    doc::Colour colour;
    bool operator==(const Paint& other) const { return none == other.none && (none || colour == other.colour); }
};

// How the document is prepared before a filter runs.
struct Setup {
    std::string input;   // an SVG file to open; empty: the default document
    std::string select;  // "all", "none" or object ids separated by commas (see select())
    std::optional<uint64_t> seed;
    std::optional<Paint> fill, stroke;  // the current style new art gets
    std::optional<float> strokeWidth;
    std::optional<int> colourModel;
    std::optional<std::vector<doc::Swatch>> palette;  // swatches to follow [None] and [Registration]
    std::optional<PageSize> page;  // the page of a new drawing (not with an input); the view centres on it
    // View 0's zoom (1/32 to 64) and centre, as the studio's view was (a filter places its art
    // and converts picks through it).
    struct View {
        float zoom = 1;
        doc::Point center;
    };
    std::optional<View> view;
    bool quiet = false;  // the import's warnings not reported
};

class Session {
public:
    // Finds the plug-ins in $KELVO_PLUGIN_PATH and `programDir`/plugins; warnings about plug-ins
    // that cannot be read go to `err`. The driver stands in for the user in every dialog.
    Session(const std::filesystem::path& programDir, toolkit::Driver& driver, std::ostream& err);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    host::Host& host() { return host_; }
    host::Loader& loader() { return loader_; }
    doc::Document& document() { return host_.document(); }

    // Starts every plug-in; one that cannot start is reported as a warning and left out.
    void startAll();
    // Keeps a plug-in (by its name) from starting in this session: the studio turns off one that
    // crashed. Asking for it then reports that it is off.
    void disable(const std::string& name) { disabled_.push_back(name); }
    // The started plug-in of that name (registered name, plug-in name or short form, any
    // case), or null with the reason reported (and the nearest name, when one is near).
    host::Plugin* plugin(const std::string& name);
    // The filter the plug-in registered, or null with the reason reported.
    host::FilterRecord* filterOf(host::Plugin& plugin);
    // plugin(name), then filterOf.
    host::FilterRecord* filter(const std::string& name);
    // The filters of every started plug-in, in the order they registered.
    std::vector<host::FilterRecord*> filters();

    // Opens the input (replacing the document), then applies the rest of the setup. Throws
    // Error or io::Error with a one-line reason.
    void setUp(const Setup& setup);
    // Selects art: "all" (every object at every level), "none", or ids separated by commas (a
    // comma inside an id written "\,", a backslash "\\").
    void select(const std::string& selection);
    // Sends About to the plug-in; its dialog goes to the driver.
    void about(host::Plugin& plugin);
    // One filter command: Get Parameters (the dialog through the driver), then Go when it
    // returned 0. The result of the first call that failed, kResultCancelled for a Cancel (a
    // driver that cannot take an action cancels the dialog). A confirmed command stores its
    // recipe (recipe.h) in the document, in the command's own step of the history.
    KvResult runFilter(host::FilterRecord& filter);

    // ---- Recipes
    // The recipe of the last command confirmed in this session, as stored in the document.
    const std::optional<Recipe>& lastRecipe() const { return lastRecipe_; }
    // How the next runFilter uses a recipe:
    //   edit   its art in this document is replaced: the inputs it consumed or changed come back
    //          (opened in the document's command, which a Cancel reverts whole), the dialog opens
    //          with its record and draws and replays its actions, and the new result is stored
    //          under the same id;
    //   rerun  the same, without art to replace: its inputs come from its copy (or by their ids);
    //   from   its settings at OK and its view only: a new command with the draws as they are.
    // `replay` receives the actions to take first in the dialog (the front end's driver takes
    // them). Returns the recipe's filter. Throws Error with a one-line reason, the document as it
    // was; EditedError when the art was changed since the recipe ran and `replaceEdited` is false.
    enum class RecipeUse { edit, rerun, from };
    host::FilterRecord& useRecipe(const Recipe& recipe, RecipeUse use, bool replaceEdited,
                                  std::vector<toolkit::Action>* replay);
    // A use prepared but not run: the document as it was.
    void abandonRecipe();
    // Runs `move`, which moves all art as one (fitting the page, say), and has the recipes whose
    // art was as they left it follow: an edit places its new art so too.
    void placeArt(const std::function<Placed()>& move);
    // Opens the filter's next dialog with a record kept before: the user's settings saved under
    // `name` ("last": the last OK's, as the studio keeps them), or the record's bytes in
    // hexadecimal (as Copy as command line writes them). Throws Error with a one-line reason.
    void useSettings(host::FilterRecord& filter, const std::string& name);
    void useRecord(host::FilterRecord& filter, const std::string& hex);
    // The user's saved settings (settings.h), read on first use (its warnings to `err`).
    SettingsStore& settings();

    // Whether any object of the document is selected (a filter that needs selected art says so
    // with FilterRecord::needsSelectedArt()).
    bool anySelected();

private:
    bool start(host::Plugin& plugin, bool named);
    void loadRecord(host::FilterRecord& filter, const std::string& record, const std::string& what);
    struct PendingUse {
        RecipeUse use;
        std::string id;
        std::optional<uint64_t> seed;
        doc::Matrix placed;  // the art of a recipe without inputs is moved so after its run
        double lineScale = 1;
    };
    std::optional<PendingUse> pending_;
    std::optional<Recipe> lastRecipe_;
    host::Host host_;
    host::Loader loader_{host_};
    std::ostream& err_;
    std::vector<std::string> disabled_;
    std::unique_ptr<SettingsStore> settings_;
};

}  // namespace kelvo::session
