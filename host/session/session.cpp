/*
 * Session runs the command line's work on one host: it finds and starts plug-ins on demand, sets
 * up the drawing from a Setup, runs filter commands and keeps a recipe for each confirmed one.
 * runFilter records the dialog's performed actions through the toolkit's acting and acted
 * callbacks, then builds the recipe from a CommandSnapshot taken as the command began. useRecipe
 * prepares a pending use, and for an edit or run it restores the inputs inside a command it leaves
 * open. The next runFilter takes that pending use over, and abandonRecipe undoes it when no filter
 * runs. Every record loaded into a filter must have the size of the filter's own record.
 */
#include "session/session.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <sstream>

#include "io/io.h"
#include "session/command_words.h"
#include "toolkit/names.h"

namespace kelvo::session {

// Discovery problems are only warnings: the session still comes up with whatever plug-ins were
// found.
Session::Session(const std::filesystem::path& programDir, toolkit::Driver& driver, std::ostream& err) : err_(err) {
    host_.toolkit().setDriver(&driver);
    for (const std::string& warning : loader_.discover(host::Loader::defaultFolders(programDir)))
        err_ << "kelvo: warning: " << warning << '\n';
}

// Clears the toolkit's pointer to the driver the constructor set.
Session::~Session() { host_.toolkit().setDriver(nullptr); }

// Each plug-in is started unnamed, so a failure is reported as a warning and the rest still start.
void Session::startAll() {
    for (const auto& plugin : loader_.plugins()) start(*plugin, false);
}

// Returns true at once for a started plug-in. `named` chooses between an error and a warning
// prefix for the same messages. The crashed-plug-in list is checked before the loader is asked.
bool Session::start(host::Plugin& plugin, bool named) {
    if (plugin.started) return true;
    const char* prefix = named ? "kelvo: " : "kelvo: warning: ";
    if (std::find(disabled_.begin(), disabled_.end(), plugin.name) != disabled_.end()) {
        err_ << prefix << plugin.name << " is turned off for this session (it crashed)\n";
        return false;
    }
    try {
        KvResult result = loader_.start(plugin);
        if (result == kResultOk) return true;
        err_ << prefix << plugin.name << ": start-up failed (" << result << ")\n";
    } catch (const host::LoadError& failure) {
        err_ << prefix << failure.what() << '\n';
    }
    return false;
}

// On a miss, the suggestions hold each plug-in's name and its part after the first underscore:
// "x_blur" gives "x_blur" and "blur". A name without '_' is added twice, since npos + 1 wraps to
// 0. A found plug-in is started as named, and a failed start also returns null.
host::Plugin* Session::plugin(const std::string& name) {
    host::Plugin* found = loader_.find(name);
    if (found == nullptr) {
        std::vector<std::string> names;
        for (const auto& known : loader_.plugins()) {
            names.push_back(known->name);
            names.push_back(known->name.substr(known->name.find('_') + 1));
        }
        std::string nearest = toolkit::nearestName(name, names);
        err_ << "kelvo: no plug-in named \"" << name << "\""
             << (nearest.empty() ? " (see kelvo list)" : "; did you mean \"" + toolkit::looseName(nearest) + "\"?") << '\n';
        return nullptr;
    }
    return start(*found, true) ? found : nullptr;
}

// The first filter the plug-in registered wins.
host::FilterRecord* Session::filterOf(host::Plugin& plugin) {
    for (const auto& filter : host_.filters())
        if (filter->plugin == &plugin) return filter.get();
    err_ << "kelvo: " << plugin.name << " registered no filter\n";
    return nullptr;
}

host::FilterRecord* Session::filter(const std::string& name) {
    host::Plugin* found = plugin(name);
    return found != nullptr ? filterOf(*found) : nullptr;
}

// Filters of plug-ins not started are left out.
std::vector<host::FilterRecord*> Session::filters() {
    std::vector<host::FilterRecord*> started;
    for (const auto& filter : host_.filters())
        if (filter->plugin->started) started.push_back(filter.get());
    return started;
}

// The order matters. The import replaces the document first, so every later setting applies to the
// imported drawing, and the selection comes last so that it can name the imported objects.
void Session::setUp(const Setup& setup) {
    if (!setup.input.empty()) {
        std::vector<std::string> warnings;
        host_.setDocument(io::importSvgFile(setup.input, &warnings));
        if (!setup.quiet)
            for (const std::string& warning : warnings) err_ << "kelvo: warning: " << warning << '\n';
    }
    doc::Document& document = host_.document();
    if (setup.page) {
        if (!setup.input.empty()) throw Error("--page is for new drawings: " + setup.input + " keeps its own page");
        document.setPage(setup.page->width, setup.page->height);
        // The view centres on the new page: a 612 by 792 page gives 306,396.
        host_.view().center = doc::Point{setup.page->width / 2, setup.page->height / 2};
    }
    if (setup.view) {
        // Written as a negated range test so that a NaN zoom is refused too.
        if (!(setup.view->zoom >= 1.0f / 32 && setup.view->zoom <= 64)) throw Error("--view: the zoom lies between 1/32 and 64");
        host_.view().zoom = setup.view->zoom;
        host_.view().center = setup.view->center;
    }
    if (setup.colourModel) document.setColourModel(*setup.colourModel);
    if (setup.palette) {
        // Keeps the document's first two swatches and replaces all the others with the palette.
        std::vector<doc::Swatch> swatches(document.swatches().begin(), document.swatches().begin() + 2);
        swatches.insert(swatches.end(), setup.palette->begin(), setup.palette->end());
        document.setSwatches(std::move(swatches));
    }
    doc::PathStyle style = document.currentStyle();
    if (setup.fill) {
        // "none" turns the paint off and leaves the colour as it was.
        style.fillPaint = !setup.fill->none;
        if (!setup.fill->none) style.fill = setup.fill->colour;
    }
    if (setup.stroke) {
        style.strokePaint = !setup.stroke->none;
        if (!setup.stroke->none) style.stroke = setup.stroke->colour;
    }
    if (setup.strokeWidth) style.strokeWidth = *setup.strokeWidth;
    document.setCurrentStyle(style);
    if (setup.seed) host_.seed(*setup.seed);
    select(setup.select);
}

// Adds to any selection already made: "none" and "" select nothing more. "all" takes every object
// but layers, and otherwise the text is a comma list of ids matched against art names.
void Session::select(const std::string& selection) {
    if (selection.empty() || selection == "none") return;
    doc::Document& document = host_.document();
    std::vector<doc::ArtId> chosen;
    if (selection == "all") {
        document.forEach([&](const doc::Art& art) {
            if (art.kind != doc::ArtKind::layer) chosen.push_back(art.id);
        });
    } else {
        // "\," is a comma inside an id, "\\" a backslash.
        std::unordered_map<std::string, bool> wanted;  // id: found
        std::vector<std::string> order;
        std::string id;
        // Runs one past the end so that the last id is flushed. For example, "a\,b,c" gives the
        // ids "a,b" and "c", and a backslash at the very end is kept as itself.
        for (std::size_t i = 0; i <= selection.size(); ++i) {
            if (i == selection.size() || selection[i] == ',') {
                // Empty ids are skipped, and a duplicate fails to emplace, so `order` holds each
                // id once.
                if (!id.empty() && wanted.emplace(id, false).second) order.push_back(id);
                id.clear();
            } else if (selection[i] == '\\' && i + 1 < selection.size()) {
                id += selection[++i];
            } else {
                id += selection[i];
            }
        }
        // Every object bearing a wanted name is chosen, so several objects may share one id.
        document.forEach([&](const doc::Art& art) {
            if (art.kind == doc::ArtKind::layer) return;
            auto it = wanted.find(art.name);
            if (it == wanted.end()) return;
            chosen.push_back(art.id);
            it->second = true;
        });
        // Reports the first missing id in the user's order, with a suggestion drawn from all named
        // objects.
        for (const std::string& name : order) {
            if (wanted[name]) continue;
            std::vector<std::string> ids;
            document.forEach([&](const doc::Art& art) {
                if (art.kind != doc::ArtKind::layer && !art.name.empty()) ids.push_back(art.name);
            });
            throw Error("--select: no object with id \"" + name + "\"" + toolkit::didYouMean(name, ids));
        }
    }
    // Nothing is selected until every id was found, so a failing list changes no selection.
    for (doc::ArtId id : chosen) document.setSelected(id, true);
}

void Session::about(host::Plugin& plugin) { loader_.send(plugin, kKvCallerInterface, kKvSelectorAbout); }

namespace {

// The words that replay an action as the command line writes them (command_words.h), for the
// actions a front end gives by name as well as by item id.
std::vector<std::string> recipeWords(const toolkit::Dialog& dialog, const toolkit::Action& action, const host::View& view) {
    // A preset replays as "--preset value". A pick carrying its artwork point replays as "--pick
    // item=x,y" with nine significant digits. Every other action is worded by commandWords.
    if (action.presetList) return {"--preset", action.value};
    if (action.kind == toolkit::Action::Kind::pick && action.artworkPoint) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g,%.9g", action.artworkPoint->first, action.artworkPoint->second);
        return {"--pick", action.item + "=" + text};
    }
    return commandWords(dialog, action, view);
}

}  // namespace

// The pending use is taken over here whatever happens, so it serves a single command. A seed in it
// resets the random draws, so an edit or run draws what the original did.
KvResult Session::runFilter(host::FilterRecord& filter) {
    doc::Document& document = host_.document();
    document.beginCommand();
    std::optional<PendingUse> use = std::exchange(pending_, std::nullopt);
    if (use && use->seed) host_.random() = host::Random(*use->seed);
    std::unique_ptr<CommandSnapshot> snapshot;
    std::optional<std::string> opened;
    // Read after the reset, so the recipe stores the state the filter actually started from.
    uint64_t seed = host_.random().state();
    // A copy: the recipe keeps the view as the command began, while each action is worded with the
    // view at its own time.
    const host::View view = host_.view();
    std::vector<std::string> actions, words;
    // A failure to snapshot or read the record only costs the recipe; the filter still runs.
    try {
        snapshot = std::make_unique<CommandSnapshot>(document);
        opened = recordOf(host_, filter);
    } catch (const std::exception& failure) {
        err_ << "kelvo: warning: this command keeps no recipe: " << failure.what() << '\n';
    }
    toolkit::Toolkit& toolkit = host_.toolkit();
    // The words are prepared before the action is performed and kept only if `acted` reports it
    // performed. OK and Cancel add no words.
    toolkit.acting = [&](const toolkit::Dialog& dialog, const toolkit::Action& action) {
        words.clear();
        if (action.kind != toolkit::Action::Kind::ok && action.kind != toolkit::Action::Kind::cancel)
            words = recipeWords(dialog, action, host_.view());
    };
    toolkit.acted = [&](bool performed) {
        if (performed) actions.insert(actions.end(), words.begin(), words.end());
        words.clear();
    };
    // Clears the command hold and both callbacks on every way out, throws included, since the
    // callbacks capture this frame's locals.
    struct Release {
        Session& session;
        ~Release() {
            session.loader_.holdCommand(false);
            session.host_.toolkit().acting = nullptr;
            session.host_.toolkit().acted = nullptr;
        }
    } release{*this};
    loader_.holdCommand(true);
    KvResult result = kResultOk;
    try {
        result = loader_.runFilter(filter);
    } catch (...) {
        // An edit or run undoes its restored inputs before the exception goes on, while the
        // command is still committed so that it is closed.
        if (use && use->use != RecipeUse::from) document.undoAll();
        document.commitCommand(host::Loader::stepName(filter));
        throw;
    }
    // A recipe needs the plug-in's name, so filters without a plug-in keep none.
    if (result == kResultOk && snapshot && filter.plugin != nullptr) {
        try {
            Recipe recipe;
            // An edit reuses its recipe's id, which replaces the stored recipe; a new command or a
            // "from" use gets a fresh id.
            recipe.id = use && use->use == RecipeUse::edit ? use->id : newRecipeId(document);
            recipe.filter = filter.plugin->name;
            recipe.opened = opened;
            recipe.confirmed = recordOf(host_, filter).value_or(std::string());
            recipe.seed = seed;
            recipe.zoom = view.zoom;
            recipe.center = view.center;
            recipe.actions = std::move(actions);
            std::vector<doc::ArtId> art, inputs;
            snapshot->finish(document, recipe, &art, &inputs);
            // An edit or run inherits the earlier placement. Only art made without inputs is moved
            // here, by that placement.
            if (use && use->use != RecipeUse::from) {
                recipe.placed = use->placed;
                recipe.placedLineScale = use->lineScale;
                // The identity matrix with line scale 1 means the art was never moved.
                const bool moved = !(use->placed == doc::Matrix{}) || use->lineScale != 1;
                if (moved && recipe.inputs.empty())
                    for (doc::ArtId id : art) document.transform(id, use->placed, static_cast<float>(use->lineScale));
            }
            // Taken after any move, so the fingerprint matches the art as it is left.
            recipe.art = artFingerprint(document, art);
            storeRecipe(document, recipe, art, inputs);
            lastRecipe_ = std::move(recipe);
        } catch (const std::bad_alloc&) {
            err_ << "kelvo: warning: this command keeps no recipe: out of memory\n";
        } catch (const std::exception& failure) {
            err_ << "kelvo: warning: this command keeps no recipe: " << failure.what() << '\n';
        }
    } else if (result != kResultOk && use && use->use != RecipeUse::from) {
        // An edit or run undoes its restore here; a "from" use restored nothing.
        document.undoAll();  // the edit's own changes go with the Cancel
    }
    // Each path that does not throw closes the command under the filter's step name.
    document.commitCommand(host::Loader::stepName(filter));
    return result;
}

// Any earlier pending use is dropped first. `replay` must not be null, since it is always cleared.
// Looking the filter up by its plug-in's name also starts that plug-in.
host::FilterRecord& Session::useRecipe(const Recipe& recipe, RecipeUse use, bool replaceEdited,
                                       std::vector<toolkit::Action>* replay) {
    abandonRecipe();
    host::FilterRecord* filter = this->filter(recipe.filter);
    if (filter == nullptr) throw Error("recipe " + recipe.id + ": its filter " + quote(recipe.filter) + " is not here");
    doc::Document& document = host_.document();
    // An edit whose art was changed since is refused with EditedError unless `replaceEdited`, so
    // the caller can ask before those changes are replaced.
    if (use == RecipeUse::edit && !replaceEdited &&
        artFingerprint(document, recipeArt(document, recipe.id)) != recipe.art)
        throw EditedError("the art of recipe " + recipe.id + " was changed since " + host::Loader::stepName(*filter) +
                          " made it; editing the recipe replaces those changes");
    replay->clear();
    // "from" only loads the confirmed record and view. It opens no command and carries no seed,
    // with the identity placement and scale 1, so its new art is not moved.
    if (use == RecipeUse::from) {
        loadRecord(*filter, recipe.confirmed, "recipe " + recipe.id);
        host_.view().zoom = recipe.zoom;
        host_.view().center = recipe.center;
        pending_ = PendingUse{use, recipe.id, std::nullopt, {}, 1};
        return *filter;
    }
    // readAction calls the lambda for a value, which takes the next word and advances i:
    // {"--preset","Soft"} makes one action. `at` keeps the action word's own index.
    for (std::size_t i = 0; i < recipe.actions.size(); ++i) {
        std::size_t at = i;
        std::optional<toolkit::Action> action = readAction(recipe.actions[at], [&]() -> std::string {
            if (i + 1 >= recipe.actions.size()) throw Error("recipe " + recipe.id + ": an action without its value");
            return recipe.actions[++i];
        });
        if (!action) throw Error("recipe " + recipe.id + ": " + quote(recipe.actions[at]) + " is no action");
        replay->push_back(std::move(*action));
    }
    // Actions are parsed before the command opens, so a bad action leaves the document untouched.
    document.beginCommand();
    try {
        restoreInputs(document, recipe, use == RecipeUse::edit);
        if (recipe.opened) {
            loadRecord(*filter, *recipe.opened, "recipe " + recipe.id);
        } else if (filter->parameters != nullptr) {
            // The recipe opened the filter at its first use: so does the run.
            host_.disposeHandle(filter->parameters);
            filter->parameters = nullptr;
        }
    } catch (...) {
        document.undoAll();
        document.commitCommand();
        throw;
    }
    // The command stays open: the following runFilter continues it, and abandonRecipe undoes it
    // otherwise.
    document.keepInCommand();
    host_.view().zoom = recipe.zoom;
    host_.view().center = recipe.center;
    pending_ = PendingUse{use, recipe.id, recipe.seed, recipe.placed, recipe.placedLineScale};
    return *filter;
}

// Only recipes whose art is unchanged before the move follow it; edited or unreadable ones are
// left as they are. Each follower composes the move into its placement, multiplies its line scale
// (1 then 0.5 gives 0.5) and is stored again with a fresh fingerprint, so it stays editable.
void Session::placeArt(const std::function<Placed()>& move) {
    doc::Document& document = host_.document();
    std::vector<Recipe> following;
    for (const std::string& id : recipeIds(document)) try {
            Recipe recipe = readRecipe(document, id);
            if (artFingerprint(document, recipeArt(document, id)) == recipe.art) following.push_back(std::move(recipe));
        } catch (const Error&) {
            // Not usable before the move either: left as it is.
        }
    const Placed placed = move();
    for (Recipe& recipe : following) {
        recipe.placed = recipe.placed.then(placed.matrix);
        recipe.placedLineScale *= placed.lineScale;
        const std::vector<doc::ArtId> art = recipeArt(document, recipe.id);
        recipe.art = artFingerprint(document, art);
        storeRecipe(document, recipe, art, recipeInputs(document, recipe.id));
    }
}

// Only an edit or run left a command open with restored inputs to undo.
void Session::abandonRecipe() {
    if (!pending_) return;
    doc::Document& document = host_.document();
    if (pending_->use != RecipeUse::from && document.commandOpen()) {
        document.undoAll();
        document.commitCommand();
    }
    pending_.reset();
}

// Created and loaded at first use, so its warnings are written once.
SettingsStore& Session::settings() {
    if (!settings_) {
        settings_ = std::make_unique<SettingsStore>(SettingsStore::defaultFile());
        std::vector<std::string> warnings;
        settings_->load(&warnings);
        for (const std::string& warning : warnings) err_ << "kelvo: warning: " << warning << '\n';
    }
    return *settings_;
}

// Settings are keyed by the plug-in's name, or by the filter's name without one. "last" names the
// last-used record.
void Session::useSettings(host::FilterRecord& filter, const std::string& name) {
    const std::string& plugin = filter.plugin != nullptr ? filter.plugin->name : filter.name;
    std::optional<std::string> record = name == "last" ? settings().last(plugin) : settings().named(plugin, name);
    if (!record) {
        std::vector<std::string> saved = settings().names(plugin);
        std::string known;
        for (const std::string& one : saved) known += (known.empty() ? "" : ", ") + quote(one);
        throw Error("--settings: " + plugin + " has no settings " + quote(name) +
                    (known.empty() ? " (none are saved: kelvo settings list)" : "; saved: " + known));
    }
    loadRecord(filter, *record, "--settings " + quote(name));
}

namespace {

// Cancels every dialog: opens a filter's dialog once, unseen, so that it makes its record.
class CancellingDriver : public toolkit::Driver {
public:
    // Cancels at once, so the filter makes its record without any dialog being seen.
    void run(toolkit::Toolkit& toolkit, toolkit::Dialog& dialog) override {
        toolkit.perform(dialog, toolkit::Action::make(toolkit::Action::Kind::cancel));
    }
    void alert(const std::string&) override {}
};

}  // namespace

void Session::loadRecord(host::FilterRecord& filter, const std::string& record, const std::string& what) {
    // A record of another size would be read past its end: the filter makes its own first (its
    // dialog opened and cancelled, the random draws and the document left as they were) and
    // the sizes must agree.
    if (filter.parameters == nullptr) {
        // The user's driver and the random draws are saved and put back, so this hidden first use
        // leaves neither changed.
        CancellingDriver cancelling;
        toolkit::Driver* user = host_.toolkit().driver();
        const host::Random draws = host_.random();
        host_.toolkit().setDriver(&cancelling);
        loader_.getParameters(filter);
        host_.toolkit().setDriver(user);
        host_.random() = draws;
    }
    // -1 when the filter still has no parameters, which always fails. For example, a 12-byte
    // record for a filter with 16-byte records is refused as "12 bytes; its records have 16".
    const int32_t size = filter.parameters != nullptr ? host_.handleSize(filter.parameters) : -1;
    if (size < 0 || static_cast<std::size_t>(size) != record.size())
        throw Error(what + ": not a record of " + filter.name + " (" + std::to_string(record.size()) + " bytes; its records have " +
                    std::to_string(size) + ")");
    // The bytes are copied raw over the filter's own record.
    std::memcpy(*filter.parameters, record.data(), record.size());
}

void Session::useRecord(host::FilterRecord& filter, const std::string& hex) {
    // Bytes that are not hexadecimal and empty records are refused before any filter is touched.
    std::optional<std::string> record = fromHex(hex);
    if (!record || record->empty()) throw Error("--record: not a record (hexadecimal bytes, as Copy as command line writes them)");
    loadRecord(filter, *record, "--record");
}

bool Session::anySelected() {
    bool any = false;
    // Layers never count as selected objects.
    document().forEach([&](const doc::Art& art) { any = any || (art.selected && art.kind != doc::ArtKind::layer); });
    return any;
}

}  // namespace kelvo::session
