/*
 * The command-line front end of kelvo. dispatch looks at the first word and sends run, describe,
 * studio, settings, recipe and inkscape to hand-written parsers that keep the arguments in order;
 * list, about and the help flags go through CLI11. Each command builds a Session in which a
 * headless toolkit driver plays back scripted dialog actions in place of a user. run splits a
 * pipeline into steps, sets the drawing up from the first step, then runs each filter's script and
 * Go, checking the budget and the driver's failures after each step, and finally places the art
 * and writes the output. run() wraps dispatch and turns a standard output that cannot be written
 * into a usage error.
 */
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "cli/enabling.h"
#include "cli/inkscape_extension.h"
#include "cli/options.h"
#include "io/io.h"
#include "loader/loader.h"
#include "session/dialog_json.h"
#include "session/page.h"
#include "session/session.h"
#include "studio/server.h"
#include "suites/host.h"
#include "toolkit/toolkit.h"

namespace kelvo::cli {

namespace {

// The list quoted in dispatch's error messages; it must name the same commands that dispatch
// checks for.
const char* const kCommands = "list, about, describe, run, studio, settings, recipe, inkscape";

// Writes one message line: "kelvo: " and the message with any control character escaped.
int report(std::ostream& err, std::string_view message, int status) {
    err << "kelvo: " << oneLine(message) << '\n';
    // The status is returned unchanged, so a caller can end with `return report(...)`.
    return status;
}

// The session of one command, with the headless driver standing in for the user. The driver's
// alerts and error dialogs go to `dialogErrors` (standard error unless the command holds them back).
struct Session {
    // The driver is declared before session because members are built in declaration order and
    // session's constructor is given the driver. host and loader come after session because they
    // are taken from it.
    toolkit::HeadlessDriver driver;
    session::Session session;
    host::Host& host;
    host::Loader& loader;
    std::ostream& err;

    // With this form the driver's alerts share the command's error stream.
    Session(const std::filesystem::path& programDir, std::ostream& out, std::ostream& errors)
        : Session(programDir, out, errors, errors) {}
    Session(const std::filesystem::path& programDir, std::ostream& out, std::ostream& errors, std::ostream& dialogErrors)
        : driver(out, dialogErrors), session(programDir, driver, errors), host(session.host()),
          loader(session.loader()), err(errors) {}
};

// Sets the budget of the documents made while it lives; the previous one comes back after.
class BudgetScope {
public:
    // The current default is saved before it is replaced, so the destructor can put it back.
    explicit BudgetScope(const doc::Budget& budget) : saved_(doc::Document::defaultBudget()) {
        doc::Document::setDefaultBudget(budget);
    }
    ~BudgetScope() { doc::Document::setDefaultBudget(saved_); }
    // Copying is deleted because a copy would restore the saved budget a second time.
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

private:
    doc::Budget saved_;
};

// The message blames objects when the object count has reached its limit and segments otherwise.
// For example, with budget.objects at 4000000 and 4000000 objects in the document, it names
// "--max-objects".
int overBudget(std::ostream& err, const doc::Document& document) {
    const doc::Budget& budget = document.budget();
    bool objects = document.objectCount() >= budget.objects;
    std::string limit = objects ? std::to_string(budget.objects) + " objects (--max-objects)"
                                : std::to_string(budget.segments) + " segments (--max-segments)";
    return report(err, "the drawing needs more than " + limit, kExitNoMemory);
}

int listPlugins(Session& session, std::ostream& out) {
    // startAll is called before the filter list is read. Each filter is printed as one
    // tab-separated line: name, category, title.
    session.session.startAll();
    for (const host::FilterRecord* filter : session.session.filters())
        out << filter->name << '\t' << filter->category << '\t' << filter->title << '\n';
    return kExitDone;
}

int about(Session& session, const std::string& name) {
    host::Plugin* plugin = session.session.plugin(name);
    // An unknown name gives kExitUsage, and this function prints no message of its own.
    if (plugin == nullptr) return kExitUsage;
    session.session.about(*plugin);
    return kExitDone;
}

bool knownOutput(const std::string& path) {
    // "-" stands for standard output. Any other path is accepted by its extension, compared
    // without regard to case ("OUT.PNG" passes). A path with no extension yields "" and is
    // refused.
    if (path == "-") return true;
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".svg" || extension == ".json" || extension == ".pdf" || extension == ".png";
}

session::Setup setupOf(const RunOptions& options) {
    // Only the drawing-setup fields are copied. Output, dpi, budget and the fit and centre options
    // stay in RunOptions. The palette file is read only when --swatches was given.
    session::Setup setup;
    setup.input = options.input;
    setup.select = options.select;
    setup.seed = options.seed;
    setup.fill = options.fill;
    setup.stroke = options.stroke;
    setup.strokeWidth = options.strokeWidth;
    setup.colourModel = options.colourModel;
    setup.page = options.page;
    setup.view = options.view;
    setup.quiet = options.quiet;
    if (!options.swatches.empty()) setup.palette = readPalette(options.swatches);
    return setup;
}

int exitFor(KvResult result) {
    switch (result) {
    case kResultOk: return kExitDone;
    case kResultCancelled: return kExitCancelled;
    case kResultOutOfMemory: return kExitNoMemory;
    // Every other result, including codes this switch does not know, counts as a failed filter.
    default: return kExitFilterFailed;
    }
}

// The dialog script of one step: its actions in the order given, then Cancel if asked.
std::vector<toolkit::Action> scriptOf(const RunOptions& options) {
    std::vector<toolkit::Action> script;
    for (const DialogAction& step : options.actions) {
        toolkit::Action action = step.action;
        // The step's preset travels in the action's presetList, and a --pick point becomes the
        // artwork point as an (x, y) pair.
        action.presetList = step.preset;
        if (step.pickAt) action.artworkPoint = std::pair<double, double>{step.pickAt->x, step.pickAt->y};
        script.push_back(std::move(action));
    }
    // Cancel is appended after all the other actions, so it closes the dialog once they have been
    // applied.
    if (options.cancel) script.push_back(toolkit::Action::make(toolkit::Action::Kind::cancel, "", ""));
    return script;
}

// Warnings go to standard error unless --quiet: a value the user typed that was clamped.
void warnOfClamping(Session& session, bool quiet) {
    if (quiet) return;
    // The handler captures the Session by reference. It is installed on the host's toolkit, so it
    // must not be called after that Session is gone.
    session.host.toolkit().clamped = [&session](const toolkit::Item& item, const std::string& entered) {
        session.err << "kelvo: warning: " << item.dialog->nameOf(item) << ": " << entered << " lies outside "
                    << session::rangeOf(item) << "; " << item.valueText() << " used\n";
    };
}


// A recipe as `kelvo recipe FILE.svg ID` writes it.
session::Recipe readRecipeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError("--recipe " + quote(path) + ": cannot be read (" + std::strerror(errno) + ")");
    std::string text;
    // 256 << 20 is 268435456 bytes. The size is checked after each 64 KiB append, so the text can
    // grow past the limit by up to one chunk before the error is thrown.
    constexpr std::size_t kLimit = std::size_t{256} << 20;
    char buffer[65536];
    // The loop also runs after the last, short read: read fails there, but gcount still reports
    // the bytes it got.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kLimit) throw UsageError("--recipe " + quote(path) + ": larger than 256 MiB, not a recipe");
    }
    return session::Recipe::parse(text, path);
}

// kelvo recipe FILE.svg [ID]: the drawing's recipes, one a line (id, filter, objects), or one
// recipe's text (for run --recipe).
int recipeCommand(const std::vector<std::string>& arguments, std::ostream& out) {
    // One or two arguments only: the file, and optionally a recipe id.
    if (arguments.empty() || arguments.size() > 2) throw UsageError("recipe FILE.svg [ID]");
    std::vector<std::string> warnings;
    std::unique_ptr<doc::Document> document = io::importSvgFile(arguments[0], &warnings);
    if (arguments.size() == 2) {
        // With an id, the recipe's text is printed, and an error from readRecipe passes up to
        // dispatch.
        out << session::readRecipe(*document, arguments[1]).text() << '\n';
        return kExitDone;
    }
    for (const std::string& id : session::recipeIds(*document)) {
        out << id << '\t';
        // Each id is tried on its own, so a recipe that cannot be used prints a note on its line
        // and the listing goes on.
        try {
            const session::Recipe recipe = session::readRecipe(*document, id);
            const std::size_t objects = session::recipeArt(*document, id).size();
            out << recipe.filter << '\t' << objects << (objects == 1 ? " object\n" : " objects\n");
        } catch (const session::Error& bad) {
            out << "(not usable: " << bad.what() << ")\n";
        }
    }
    return kExitDone;
}

// The steps of a pipeline: the words between lone "+" signs. The options that concern the whole
// run may stand in any step; the last one given counts.
std::vector<RunOptions> parseSteps(const std::vector<std::string>& arguments, RunOptions& whole) {
    // words starts with one empty group, and each lone "+" opens a new one. For example, "tessivo
    // --preset 3 + chromble --tumble" gives two groups. A leading, trailing or doubled "+" leaves
    // an empty group, which is refused below.
    std::vector<std::vector<std::string>> words(1);
    for (const std::string& argument : arguments) {
        if (argument == "+") words.emplace_back();
        else words.back().push_back(argument);
    }
    std::vector<RunOptions> steps;
    for (const auto& step : words) {
        if (step.empty()) throw UsageError("run: a \"+\" needs a filter on each side");
        try {
            steps.push_back(parseRunOptions(step, false));
        } catch (const UsageError& error) {
            // A single step keeps the parser's own message. In a pipeline, steps.size() + 1 is the
            // number of the failing step, because it has not been pushed yet.
            if (words.size() == 1) throw;
            throw UsageError("step " + std::to_string(steps.size() + 1) + " of the pipeline: " + error.what());
        }
        const RunOptions& given = steps.back();
        // A whole-run value is taken from a step only when it differs from the default, so the
        // last step that sets it wins. A step that repeats the default (for example --dpi 72)
        // cannot undo an earlier step's setting.
        if (!given.input.empty()) whole.input = given.input;
        if (!given.output.empty()) whole.output = given.output;
        if (given.seed) whole.seed = given.seed;
        if (given.colourModel) whole.colourModel = given.colourModel;
        if (!given.swatches.empty()) whole.swatches = given.swatches;
        if (given.dpi != 72) whole.dpi = given.dpi;
        if (given.page) whole.page = given.page;
        if (given.fitPage) whole.fitPage = given.fitPage;
        if (given.fitArt) whole.fitArt = given.fitArt;
        // center and quiet are OR'd together: once any step sets them they stay set.
        whole.center = whole.center || given.center;
        // A budget limit counts as given when it differs from a default-constructed Budget.
        if (given.budget.segments != doc::Budget{}.segments) whole.budget.segments = given.budget.segments;
        if (given.budget.objects != doc::Budget{}.objects) whole.budget.objects = given.budget.objects;
        whole.quiet = whole.quiet || given.quiet;
    }
    return steps;
}

int runFilter(const std::vector<std::string>& arguments, const std::filesystem::path& programDir, std::ostream& out,
              std::ostream& err) {
    RunOptions whole;
    std::vector<RunOptions> steps = parseSteps(arguments, whole);
    // The output is checked before any session is built, so a bad -o fails without loading
    // anything.
    if (whole.output.empty()) throw UsageError("run needs an output: -o FILE (.svg, .json, .pdf, .png) or -o -");
    if (!knownOutput(whole.output))
        throw UsageError("output " + quote(whole.output) + ": the extension must be .svg, .json, .pdf or .png");
    checkPlacement(whole);

    // The scope is opened before the Session, so the documents the session makes take the run's
    // budget. It is restored when runFilter returns or throws.
    BudgetScope budget(whole.budget);
    // The filters' error dialogs are held back: past the budget, the budget's message says it better.
    std::ostringstream dialogErrors;
    // dialogErrors is passed as the driver's dialog stream only; the session's own errors still go
    // to err.
    Session session(programDir, out, err, dialogErrors);
    warnOfClamping(session, whole.quiet);
    // document stays null until the first step's setUp. Later steps read the pointer set in the
    // previous iteration before setUp runs again.
    doc::Document* document = nullptr;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const RunOptions& step = steps[index];
        // The first step sets the drawing up; every step its own style and selection.
        session::Setup setup;
        if (index == 0) {
            // The first step gets the whole run's setup (input, seed, page, palette and so on)
            // with its own selection, style and view laid over it.
            RunOptions first = whole;
            first.select = step.select;
            first.fill = step.fill, first.stroke = step.stroke, first.strokeWidth = step.strokeWidth;
            first.view = step.view;
            setup = setupOf(first);
        } else {
            // Later steps build a Setup that carries only style, selection and view; input, page,
            // seed and palette are left at their defaults.
            setup.fill = step.fill, setup.stroke = step.stroke, setup.strokeWidth = step.strokeWidth;
            setup.select = step.select;
            setup.view = step.view;  // a view given in a step holds from that step on
            // Before a step's own --select, every selected non-layer art is deselected, so the
            // step's selection is not added to the previous one.
            if (!step.select.empty())
                document->forEach([&](const doc::Art& art) {
                    if (art.kind != doc::ArtKind::layer && art.selected) document->setSelected(art.id, false);
                });
        }
        session.session.setUp(setup);
        // The reseed is applied after setUp, so the step's random draws start from the given
        // value.
        if (step.reseed) session.host.seed(*step.reseed);
        document = &session.session.document();
        document->setHistoryBudget(0);  // one run undoes nothing after it: keep no history
        // A drawing already past the budget, such as a large --in file, stops the run before any
        // filter runs.
        if (document->budgetExceeded()) return overBudget(err, *document);

        host::FilterRecord* filter = nullptr;
        std::vector<toolkit::Action> replay;
        if (!step.edit.empty() || !step.from.empty() || !step.recipe.empty()) {
            // The recipe text comes from the --recipe file when one is given, otherwise from the
            // drawing under the --edit id, and failing that the --from id. Separately, the use is
            // edit when --edit is given, from when --from is given, and rerun otherwise.
            const session::Recipe recipe = !step.recipe.empty() ? readRecipeFile(step.recipe)
                                                                : session::readRecipe(*document, step.edit.empty() ? step.from : step.edit);
            using Use = session::Session::RecipeUse;
            const Use use = !step.edit.empty() ? Use::edit : !step.from.empty() ? Use::from : Use::rerun;
            try {
                // useRecipe fills replay with actions that are put ahead of the step's own script
                // below.
                filter = &session.session.useRecipe(recipe, use, step.replaceEdited, &replay);
            } catch (const session::EditedError& edited) {
                return report(err, std::string(edited.what()) + " (--replace-edited replaces them)", kExitUsage);
            }
            // A filter named beside a recipe must be the recipe's filter. abandonRecipe is called
            // before the throw.
            if (!step.name.empty() && session.session.filter(step.name) != filter) {
                session.session.abandonRecipe();
                throw UsageError("the recipe is one of " + filter->name + ", not of " + quote(step.name));
            }
        } else {
            filter = session.session.filter(step.name);
        }
        // An unknown filter name ends the run with kExitUsage, with no message printed here.
        if (filter == nullptr) return kExitUsage;
        // The filters whose menu command needs selected art say so in their update rule.
        if (!whole.quiet && filter->needsSelectedArt() && !session.session.anySelected())
            err << "kelvo: warning: " << filter->name
                << " works on the selected art and nothing is selected (--in FILE.svg --select all)\n";

        // Settings are applied before the record, so the record is the later of the two.
        if (!step.settings.empty()) session.session.useSettings(*filter, step.settings);
        if (!step.record.empty()) session.session.useRecord(*filter, step.record);
        std::vector<toolkit::Action> script = scriptOf(step);
        // The replayed recipe actions go first, followed by the step's actions and any Cancel.
        script.insert(script.begin(), replay.begin(), replay.end());
        session.driver.addScript(std::move(script));
        // A refused action cancels the dialog: no Go follows.
        KvResult result = session.session.runFilter(*filter);
        // The budget check comes before the held-back dialog errors are printed, so those errors
        // are dropped when the budget is exceeded.
        if (document->budgetExceeded()) return overBudget(err, *document);
        err << dialogErrors.str();
        // The buffer is emptied so that the next step prints only its own errors.
        dialogErrors.str("");
        // A driver failure is checked before the result, so a refused action is reported as a
        // usage error even though the dialog's result is a cancel.
        if (!session.driver.failure().empty()) {
            std::string failure = session.driver.failure();
            // When the failure came from a disabled item, enablingAction may name an earlier
            // action that would have enabled it, and that is added to the message.
            if (session.driver.disabledItem() != 0) {
                std::string enabling = enablingAction(session.session, session.driver, *filter,
                                                      session.driver.actionsBeforeFailure(), session.driver.disabledItem());
                if (!enabling.empty()) failure += "; " + enabling + " enables it";
            }
            return report(err, (steps.size() > 1 ? step.name + ": " : "") + failure, kExitUsage);
        }
        // A result other than Ok ends the pipeline, and later steps do not run.
        if (result != kResultOk) return exitFor(result);
    }

    try {
        // --fit-art takes precedence over --center. A std::invalid_argument from placing the art
        // becomes a usage error.
        if (whole.fitArt) session.session.placeArt([&] { return session::fitArtToPage(*document, *whole.fitArt); });
        else if (whole.center) session.session.placeArt([&] { return session::centerArtOnPage(*document); });
    } catch (const std::invalid_argument& bad) {
        throw UsageError(bad.what());
    }
    // The page is fitted after the art has been placed, and outside the try, so its errors are not
    // turned into usage errors.
    if (whole.fitPage) session.session.placeArt([&] { return session::fitPageToArt(*document, *whole.fitPage); });
    if (whole.output == "-") {
        // "-" always writes SVG, whatever the other options are.
        out << io::exportSvg(*document);
    } else {
        io::writeDocument(*document, whole.output, whole.dpi, whole.input);
        std::string extension = std::filesystem::path(whole.output).extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only PDF and PNG output gets the undrawn warning, and only when undrawnWarning returns
        // some text.
        if (!whole.quiet && (extension == ".pdf" || extension == ".png"))
            if (const std::string undrawn = io::undrawnWarning(*document); !undrawn.empty())
                err << "kelvo: warning: " << std::filesystem::path(whole.output).filename().string() << ": " << undrawn << '\n';
    }
    return kExitDone;
}

// Stays null until setStudioServer is called. While it is null, studio replaces the process with
// the separate program.
StudioServer gStudioServer = nullptr;
// Filled by run() before dispatch, and passed on whole to the studio program.
std::vector<std::string> gCommandLine;  // as given, for the studio program

// Replaces this process with the studio program; returns only when that fails.
int startStudioProgram(const std::filesystem::path& programDir, std::ostream& err) {
    const std::string program = (programDir / "kelvo-studio").string();
    std::vector<std::string> words = {program};
    words.insert(words.end(), gCommandLine.begin(), gCommandLine.end());
    std::vector<char*> argv;
    // The char pointers point into words, which lives until execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Standard output is flushed because execv replaces the process image, and anything still
    // buffered would be lost.
    std::cout.flush();
    ::execv(program.c_str(), argv.data());
    // execv returns only on failure, so errno still holds its cause.
    err << "kelvo: studio: cannot start " << program << " (" << std::strerror(errno) << ")\n";
    return kExitUsage;
}

// kelvo studio [FILE.svg] [setup options of run] [--port N] [--host ADDRESS]
int studioCommand(const std::vector<std::string>& arguments, const std::filesystem::path& programDir,
                  std::ostream& out, std::ostream& err) {
    studio::ServeOptions serve;
    serve.programDir = programDir;
    std::vector<std::string> setup;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i], value;
        bool inlineValue = false;
        // Only "--" options are split at '=', into a name and an inline value. For example,
        // "--port=8080" becomes "--port" with the value "8080".
        if (auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            inlineValue = true;
        }
        // takeValue returns the inline value, or otherwise takes the next argument and moves i
        // past it.
        auto takeValue = [&] {
            if (inlineValue) return value;
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--port") {
            std::string text = takeValue();
            int port = -1;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
            // The whole text must parse as a number from 0 to 65535. "80a" stops early and "-1" is
            // below range, so both are refused.
            if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
                throw UsageError("--port: \"" + text + "\" is not a port (0 to 65535; 0 picks a free one)");
            serve.port = port;
        } else if (argument == "--host") {
            serve.address = takeValue();
            if (serve.address.empty()) throw UsageError("--host needs an address");
        } else if (argument == "--open") {
            serve.open = takeValue();
            if (serve.open.empty()) throw UsageError("--open needs a filter name");
        } else if (argument == "--result") {
            serve.result = takeValue();
            if (serve.result.empty()) throw UsageError("--result: an empty file name");
            if (!knownOutput(serve.result) || serve.result == "-")
                throw UsageError("--result " + quote(serve.result) + ": the extension must be .svg, .json, .pdf or .png");
        } else if (i == 0 && !argument.empty() && argument[0] != '-') {
            setup.insert(setup.end(), {"--in", argument});  // the document comes first
        } else {
            setup.push_back(arguments[i]);
        }
    }
    // The setup options are those of run; the dialog's actions are the page's to take.
    setup.insert(setup.begin(), "studio");
    setup.insert(setup.end(), {"-o", "-"});
    RunOptions options = parseRunOptions(setup, false);
    if (!options.actions.empty() || options.cancel)
        throw UsageError("studio takes a document and setup options; the dialogs are worked in the page");
    if (!serve.result.empty() && serve.open.empty()) throw UsageError("--result needs --open FILTER: the command whose OK writes it");
    // All the options are checked before the exec, so mistakes are reported here rather than by
    // the studio program.
    if (!gStudioServer) return startStudioProgram(programDir, err);
    BudgetScope budget(options.budget);
    serve.setup = setupOf(options);
    return gStudioServer(serve, out, err);
}

// The dialog after the actions given (a preset, Tumble or a pick can be looked at this way):
// its pages are found by clicking each page button, and an item belongs to the pages on which
// it shows; items showing on every page are the dialog's common column. The dialog is then
// cancelled: describe never draws.
int describeFilter(const std::vector<std::string>& arguments, const std::filesystem::path& programDir,
                   std::ostream& out, std::ostream& err) {
    // The parser is called with true for describe, where run passes false.
    RunOptions options = parseRunOptions(arguments, true);
    BudgetScope budget(options.budget);
    Session session(programDir, out, err);
    warnOfClamping(session, options.quiet);
    session.session.setUp(setupOf(options));
    // Without --seed the host's seed is fixed at 1.
    if (!options.seed) session.host.seed(1);
    host::FilterRecord* filter = session.session.filter(options.name);
    if (filter == nullptr) return kExitUsage;
    if (!options.settings.empty()) session.session.useSettings(*filter, options.settings);
    if (!options.record.empty()) session.session.useRecord(*filter, options.record);

    std::ostringstream listing;
    session.driver.addScript(scriptOf(options));
    // inspect receives the open dialog. The output is chosen in this order: presets, then JSON,
    // then entries, then text. After that the dialog is cancelled, so getParameters returns
    // without a Go.
    session.driver.inspect = [&](toolkit::Dialog& dialog) {
        session.host.toolkit().probePages(dialog);
        if (options.presets) {
            if (toolkit::Item* presets = dialog.presetList())
                for (const auto& entry : presets->entries) listing << session::entryText(*entry) << '\n';
        } else if (options.json) {
            session::describeJson(*filter, dialog, listing);
        } else if (options.entries) {
            session::describeEntries(dialog, listing);
        } else {
            session::describeText(*filter, dialog, listing);
        }
        session.host.toolkit().perform(dialog, toolkit::Action::make(toolkit::Action::Kind::cancel, "", ""));
    };
    // Only the parameters dialog is run, through the loader.
    KvResult result = session.loader.getParameters(*filter);
    if (!session.driver.failure().empty()) return report(err, session.driver.failure(), kExitUsage);
    // Cancelled is the expected result, and Ok is accepted too. The listing is printed only when
    // neither a driver failure nor another result ended the command.
    if (result != kResultCancelled && result != kResultOk) return exitFor(result);
    out << listing.str();
    return kExitDone;
}

// kelvo settings list | show FILTER [NAME] | remove FILTER NAME: the filters' saved settings
// (session/settings.h). show lists the dialog as those settings open it.
int settingsCommand(const std::vector<std::string>& arguments, const std::filesystem::path& programDir, std::ostream& out,
                    std::ostream& err) {
    const std::string verb = arguments.empty() ? "" : arguments[0];
    // wanted is the minimum argument count: list 1, show 2, remove 3; an unknown verb gives 0. The
    // maximum is wanted, except show, which allows 3. For example, "show tessivo a b" has 4 words
    // and is refused.
    const std::size_t wanted = verb == "list" ? 1 : verb == "show" ? 2 : verb == "remove" ? 3 : 0;
    if (wanted == 0 || arguments.size() < wanted || arguments.size() > (verb == "show" ? 3 : wanted))
        throw UsageError("settings: list, show FILTER [NAME] or remove FILTER NAME");
    if (verb == "show")
        return describeFilter({arguments[1], "--settings", arguments.size() > 2 ? arguments[2] : "last"}, programDir, out, err);
    Session session(programDir, out, err);
    session::SettingsStore& store = session.session.settings();
    if (verb == "list") {
        out << "settings file: " << store.file().string() << '\n';
        for (const std::string& filter : store.filters()) {
            out << filter << (store.last(filter) ? "\tlast" : "");
            for (const std::string& name : store.names(filter)) out << '\t' << name;
            out << '\n';
        }
        return kExitDone;
    }
    // The plug-in is looked up so the store is keyed by its registered name rather than the form
    // typed. The store is saved only after a removal succeeds.
    host::Plugin* plugin = session.session.plugin(arguments[1]);
    if (plugin == nullptr) return kExitUsage;
    if (!store.remove(plugin->name, arguments[2]))
        return report(err, "settings: " + plugin->name + " has no settings " + quote(arguments[2]), kExitUsage);
    store.save();
    return kExitDone;
}

int dispatch(const std::vector<std::string>& arguments, const std::filesystem::path& programDir, std::ostream& out,
             std::ostream& err) {
    // The CLI11 app is built in full for the help text, but it parses only list, about and the
    // help flags.
    CLI::App app{"kelvo: generative vector-art filters", "kelvo"};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Help for every command");

    app.add_subcommand("list", "List the filters of every plug-in found: name, category, title");
    std::string aboutName;
    CLI::App* aboutCommand = app.add_subcommand("about", "Show a plug-in's About dialog");
    aboutCommand->add_option("NAME", aboutName, "registered name or short form (tessivo, ravelo, …)")->required();
    app.add_subcommand("describe", "describe NAME [actions] [--presets|--entries|--json]: the filter's dialog after the actions "
                                   "(id, type, page, name, range, value)");
    app.add_subcommand("run", "run NAME [actions] [setup] [+ NAME [actions] ...] -o OUT: run each filter's dialog headless, "
                              "then Go, and write OUT");
    app.add_subcommand("recipe", "recipe FILE.svg [ID]: the drawing's recipes (id, filter, objects), or one recipe for run --recipe");
    app.add_subcommand("settings", "settings list | show FILTER [NAME] | remove FILTER NAME: the filters' saved settings");
    app.add_subcommand("studio", "studio [FILE.svg] [setup] [--port N] [--host ADDRESS] [--open FILTER [--result FILE]]: work the "
                                 "filters' dialogs in the browser, with live preview");
    app.add_subcommand("inkscape", "inkscape install|uninstall [--user | --prefix DIR]: the filters as Inkscape extensions "
                                   "(Extensions > Kelvo)");
    app.footer(R"(Actions for run, applied in the order given, each as the user's action on the item:
  --set ITEM=VALUE      ITEM: an id, or the label on the item's row (#2, #3, #4: the row's later boxes)
  --check ITEM, --uncheck ITEM, --click ITEM     (an id or the item's text)
  --choose LIST=ENTRY   (an index or the entry's text; ENTRY alone: the one list that has it)     --preset ENTRY
  --tumble, --shuffle   --pick ITEM=X,Y  (the point in artwork coordinates)     --cancel
  Names match ignoring case, repeated blanks and marks such as (p), (%), [R], (R).
Setup for run:
  --in FILE.svg  --select all|none|ID,...  --seed N  --fill COLOUR  --stroke COLOUR
  --stroke-width W  --colour-model gray|rgb|cmyk  --swatches FILE.gpl  --dpi N (PNG, default 72)
  --page SIZE (new drawings: Letter, A4, A3, A5, Legal, Tabloid, 600, 210x297mm, 8.5x11in, "A4 landscape")
  --fit-page [MARGIN] (the page becomes the art's bounds plus MARGIN points, default 18)
  --fit-art [MARGIN] (the art is scaled and centred into the page less MARGIN, default 18)  --center
  --quiet (no warnings)
  --settings NAME (the dialog opens with settings saved in the studio; last: its last OK)
  --record HEX, --view ZOOM,X,Y (as Copy as command line gives them: a later use's record, the view;
  in a pipeline, --view holds from its step on), --reseed N (this step's draws start anew from N)
  --edit ID (with --in: run the drawing's recipe ID again with the actions given, replacing its art;
  --replace-edited: even when its art was changed since), --from ID (its settings and view, new art),
  --recipe FILE (a recipe from kelvo recipe FILE.svg ID, run again here); NAME may be left out
  COLOUR: a CSS name (red, teal), #rgb, #rrggbb, rgb(r, g, b), cmyk(c, m, y, k), gray(g), none
Pipelines: run tessivo --preset 3 + chromble --select all --tumble -o out.svg: steps separated by a
  lone "+", each with its own actions, --select and style, on one drawing with one seed.
  --max-segments N  --max-objects N  (what the document may hold; default 20000000 and 4000000)
  ID: a comma inside an id is written \, (a backslash as \\)
Output by extension: .svg .json .pdf .png; -o - writes SVG to standard output.
Exit status: 0 done, 1 the filter failed, 2 usage, input or output error, 3 cancelled,
4 out of memory or past the document's budget.)");

    if (arguments.empty()) return report(err, std::string("a command is needed (commands: ") + kCommands + ")", kExitUsage);
    const std::string& command = arguments[0];
    // The first word must be a known command or start with '-', so options such as --help reach
    // CLI11. An empty word skips the check.
    if (!command.empty() && command[0] != '-' && command != "list" && command != "about" && command != "describe" &&
        command != "run" && command != "studio" && command != "settings" && command != "recipe" && command != "inkscape")
        return report(err, "unknown command " + quote(command) + " (commands: " + kCommands + ")", kExitUsage);

    // run and describe keep their actions in the order given: they are parsed here.
    if (command == "run" || command == "describe" || command == "studio" || command == "settings" || command == "recipe" ||
        command == "inkscape") {
        std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        // Any lone "--help" or "-h" word prints the full help, even one meant as a value.
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
            std::find(rest.begin(), rest.end(), "-h") != rest.end()) {
            out << app.help();
            return kExitDone;
        }
        try {
            if (command == "studio") return studioCommand(rest, programDir, out, err);
            if (command == "settings") return settingsCommand(rest, programDir, out, err);
            if (command == "recipe") return recipeCommand(rest, out);
            if (command == "inkscape") return inkscapeCommand(rest, programDir, out, err);
            return command == "run" ? runFilter(rest, programDir, out, err) : describeFilter(rest, programDir, out, err);
        } catch (const std::bad_alloc&) {
            return report(err, "out of memory", kExitNoMemory);
        } catch (const io::BudgetError& error) {
            return report(err, error.what(), kExitNoMemory);
        } catch (const std::exception& error) {
            return report(err, error.what(), kExitUsage);
        }
    }

    // CLI11's vector overload of parse takes its arguments from the back, so the list is reversed.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitDone;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return kExitDone;
    } catch (const CLI::ParseError& error) {
        return report(err, std::string(error.what()) + " (kelvo --help)", kExitUsage);
    }

    try {
        // A Session is built only for list and about, after parsing has succeeded.
        Session session(programDir, out, err);
        if (app.got_subcommand("list")) return listPlugins(session, out);
        if (aboutCommand->parsed()) return about(session, aboutName);
    } catch (const std::bad_alloc&) {
        return report(err, "out of memory", kExitNoMemory);
    } catch (const std::exception& failure) {
        return report(err, failure.what(), kExitUsage);
    }
    // Reached only when neither list nor about was parsed.
    return kExitUsage;
}

}  // namespace

void setStudioServer(StudioServer server) { gStudioServer = server; }

int run(const std::vector<std::string>& arguments, const std::filesystem::path& programDir, std::ostream& out,
        std::ostream& err) {
    // The command line is stored before dispatch, since studio may exec with it.
    gCommandLine = arguments;
    int status = dispatch(arguments, programDir, out, err);
    // Output that cannot be written is an error, standard output included. A stream that failed
    // earlier tries once more, for the cause.
    bool failed = !out;
    // The stream is cleared so the flush really tries again, and errno is zeroed so that a stale
    // value is not reported as the cause.
    out.clear();
    errno = 0;
    out.flush();
    if (failed || !out) {
        int error = errno;
        std::string cause = error != 0 ? std::string(": ") + std::strerror(error) : "";
        // A write failure replaces the command's status, even a successful one, with kExitUsage.
        return report(err, "cannot write to standard output" + cause, kExitUsage);
    }
    return status;
}

}  // namespace kelvo::cli
