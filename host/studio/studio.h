// The studio's working state on the plug-in thread: the document, the filter commands the page
// runs, and the page's stand-in for the user in every dialog (a toolkit driver).
//
// Every member runs on the plug-in thread (see job_queue.h); the server posts the page's
// requests as jobs. Answers are JSON for the page: the dialog as the toolkit's item model, the
// document as our own SVG export with the page and view 0 around it, and the host's messages.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "session/session.h"
#include "session/workspace.h"
#include "studio/job_queue.h"
#include "studio/recovery.h"
#include "studio/view_patch.h"
#include "toolkit/toolkit.h"

namespace kelvo::studio {

using Json = nlohmann::json;

class Studio : public toolkit::Driver {
public:
    Studio(session::Session& session, JobQueue& queue);
    ~Studio() override;

    // A page (re)loads as `client`. Another page's open dialog is cancelled: that page is gone
    // (a reload, a closed tab or a second tab). The command then ends once this job returns, so
    // ask for the state in a job of its own. A dialog opened for no page (client "": the studio
    // started with a filter open) goes to the first page that comes.
    void claim(const std::string& client);
    // The whole state for the page: filters, document, the open dialog, messages. The document's
    // view is its SVG ("svg") when `wholeDocument` or when there is no cheaper way, else the
    // operations ("patch", see view_patch.h) that turn the view of revision "base" into the view
    // of "revision"; a page that holds another revision asks for wholeDocument().
    Json state(bool wholeDocument = false);
    // {document} with the view's SVG whole.
    Json wholeDocument();
    // One filter command for `client`: its dialog opens, and `shown` receives the state as soon
    // as the dialog shows (or, when no dialog shows, once the command ended). Returns when the
    // command has ended, after Go when the dialog was confirmed. True when the filter ran and
    // its dialog was confirmed.
    bool runCommand(const std::string& client, const std::string& filter, std::promise<Json> shown);
    // A user action in the open dialog, as the page sends it: {dialog, seq, kind, item, value,
    // point, modifiers}. Answers with the items that changed, the document when it was redrawn,
    // "ended" when the action ended the dialog, and "refused" with the reason when the toolkit
    // refused it. A sequence number already applied is answered as a duplicate and not applied
    // again.
    Json act(const std::string& client, const Json& action);
    // The page of `client` is gone: its open dialog is cancelled (the command ends after this job).
    void leave(const std::string& client);
    // The plug-in's About dialog as the item model.
    Json about(const std::string& filter);
    // The document exported: format "svg", "json", "pdf" or "png" (dpi 1 to 2400). Throws
    // io::Error for a bad format or resolution.
    std::string exportDocument(const std::string& format, double dpi);

    // ---- The studio around the dialogs. Each answers with the state (or the document), and
    // with "refused" and the reason when it cannot be done now (a dialog is open, say).
    // View 0: {zoom, center: [x, y]} or {fit: "page" | "art"}; zoom 1/32 to 64. Allowed while a
    // dialog is open: the filters place art and convert picks through this view.
    Json setView(const Json& request);
    // Selection by the page's pointer, in artwork coordinates, never a step of the history:
    // {mode: "point", point, tolerance, add, below, enter} the object painted under the point
    // (session::selectAt); {mode: "rect", rect: [x0, y0, x1, y1], add} every object its bounds
    // meet; {mode: "all"} and {mode: "none"}.
    Json select(const Json& request);
    // ---- The workspace (session/workspace.h); each change one step of the history.
    // {shape, from, to, sides?, constrain?, centre?}
    Json draw(const Json& request);
    // {move: [dx, dy]} | {scale: [sx, sy], origin} | {rotate: degrees, origin} | {matrix: [6]}
    Json transform(const Json& request);
    // {op: delete | duplicate | copy | cut | paste | paste-in-place | group | ungroup | forward |
    // backward | front | back}
    Json edit(const Json& request);
    // {edge: left | centre | right | top | middle | bottom, to: selection | page}
    Json align(const Json& request);
    // {op: centre-on-page} | {op: fit-to-page, margin?}
    Json place(const Json& request);
    // {point, tolerance}: the style of what is painted there, onto the selection and new art.
    Json eyedropper(const Json& request);
    // {name, overwrite?}: the drawing saved under a new name in the drawing folder, its file from
    // then on.
    Json saveAs(const Json& request);
    // {name}: the open dialog's settings saved under `name` in the user's settings (kelvo run
    // NAME --settings NAME uses them; the dialog's state lists them as savedSettings).
    Json saveSettings(const Json& request);
    // The download's file name for an export: the drawing's name with the format's extension.
    std::string downloadName(const std::string& format) const;
    // A new document: {page: "Letter" | "A4" | … | "W×H", colourModel: "gray" | "rgb" | "cmyk"}.
    Json newDocument(const Json& request);
    // A document the user chose in the page: its SVG text and file name (for messages only).
    Json openDocument(const std::string& svg, const std::string& name);
    // Writes the document as SVG, atomically, to its own file: the one the studio was started
    // with, or the one Save As named. A drawing from New or Open has none until Save As.
    Json save();
    // {fill, stroke: "#rrggbb" | "none", strokeWidth, opacity}: the style new art gets, and the
    // selection's (one step).
    Json setStyle(const Json& request);
    // Starts the random draws anew from `seed`.
    Json setSeed(const Json& request);
    // Layers, by index from the bottom: {index, visible?, locked?, current?}, or {add: true} for
    // a new layer on top (it becomes current, so new art goes there).
    Json setLayer(const Json& request);
    // The page set to the art's bounds plus {margin} points (default 18) on every side, the art
    // moved with it; one step of the history.
    Json fitPageToArt(const Json& request);
    // Undo and redo of whole commands: filters, selections, layers, the current style.
    Json undo();
    Json redo();
    // The last filter again with its last settings, without its dialog (a Go of its own).
    Json repeatLast();

    // The `kelvo run` command that makes the last confirmed command's result from the document as
    // it was before it: {command, before} (before: the SVG of that document, when the command
    // needs it as its input file; "" when the command starts from the start file or a new one).
    Json lastCommandLine();
    // What PDF and PNG downloads of the drawing leave out: {"warning": one line, "" for nothing}.
    Json undrawnWarning() const;

    // The art of view 0 as a picture, for a page to show while it reads the live drawing: the
    // view's box (page units, y down, as the page's viewBox) drawn as PNG output draws it at the
    // largest scale that fits it in `width` × `height` pixels (the page's stage), with a margin
    // of a twentieth of it on every side (the picture is that much larger). `box` is what the pixels cover (a little more than asked for, to keep
    // to whole pixels), `view` the view's own box (and `page` the page's size, `zoom` its zoom), `revision` that of the view the next
    // answer carrying the document would send if nothing changes meanwhile (it is then
    // later when something did). Nothing when a picture would not help or would not show the
    // drawing as the page does: fewer than kPictureAtLeast objects, guides (the page shows
    // them), a style sheet of the drawing's own, or kept elements PNG output does not draw.
    struct Picture {
        std::string png;
        double box[4] = {}, view[4] = {};
        double page[2] = {}, zoom = 1;
        uint64_t revision = 0;
    };
    static constexpr std::size_t kPictureAtLeast = 2000;
    std::optional<Picture> picture(int width, int height);

    // ---- Variations of the open dialog's settings, each drawn by a `kelvo run` of its own off
    // the user's document. The command lines of `count` variations: under the seeds after the
    // current one, or (tumble) each with one Tumble more. `folder` receives the document the
    // runs start from and their output (variation-N.svg). Refused when no dialog is open.
    struct Variation {
        uint64_t seed = 0;
        std::vector<std::string> arguments;  // after the program's name
        std::filesystem::path output;
    };
    std::vector<Variation> variations(int count, bool tumble, const std::filesystem::path& folder, std::string* refusal);
    // Adopts a variation: the open dialog is cancelled, and `reopen` is given what must run
    // next as a job of its own: the filter opened again under `seed`, with the dialog's actions
    // replayed, then `tumbles` Tumbles. False when no dialog is open.
    bool adoptVariation(uint64_t seed, int tumbles, std::string* filter, std::vector<toolkit::Action>* replay);
    // ---- Filter results stay editable (session/recipe.h).
    // {art} or {point, tolerance}: the recipe whose art holds the object (or the topmost object
    // painted there): {recipe: {id, filter, title}}, or {recipe: null}.
    Json recipeOf(const Json& request);
    // Prepares an edit of that recipe: its inputs restored, its art removed (in the document's
    // open command), `filter` and `replay` set for replayCommand, which opens its dialog with the
    // recipe's settings. Nothing when there is no recipe there ({recipe: null}); a refusal with
    // its reason ({refused}, and {ask: true} when the art was changed by hand since: {replace:
    // true} then replaces it anyway). Null when prepared.
    Json prepareEdit(const Json& request, std::string* filter, std::vector<toolkit::Action>* replay);

    // "Mine: NAME": the open dialog is cancelled and `filter` receives its filter, to be opened
    // again by runWithSettings with the settings saved under that name. False when no dialog is open.
    bool leaveForSettings(std::string* filter);
    void runWithSettings(const std::string& client, const std::string& filter, const std::string& name, std::promise<Json> shown);

    // runCommand with the actions replayed as soon as the dialog shows.
    void replayCommand(const std::string& client, const std::string& filter, std::vector<toolkit::Action> replay,
                       std::promise<Json> shown);

    // The file the studio was started with ("" for none) and the session's seed.
    void setStartFile(std::string path);
    void setSeedShown(uint64_t seed) { seed_ = seed; }
    // Keeps the recovery file of the drawing (recovery.h) up to date: called about once a second
    // on the plug-in thread, it hands the drawing's SVG to the recovery writer when a change was
    // committed since the last call (never an open dialog's unconfirmed preview).
    void keepRecovery();
    // The studio ends cleanly: nothing is left to recover.
    void endCleanly();

    bool dialogOpen() const { return !open_.empty(); }
    const std::string& owner() const { return owner_; }

    // toolkit::Driver
    void run(toolkit::Toolkit& toolkit, toolkit::Dialog& dialog) override;
    void alert(const std::string& text) override;


private:
    Json documentJson(bool whole = false);
    Json filtersJson();
    Json takeMessages();
    void cancelOpenDialog();
    // Runs `change` as one step of the document's history named `name` (outside a command a
    // change would forget the history), then answers with the state, or with the reason
    // `change` gave for refusing. Refused while a dialog is open.
    Json asStep(const char* name, const std::function<std::optional<std::string>(doc::Document&)>& change);

    Json refused(const std::string& reason);
    // Makes `document` the host's, keeping the current style and swatches.
    void adopt(std::unique_ptr<doc::Document> document);

    session::Session& session_;
    JobQueue& queue_;
    std::vector<toolkit::Dialog*> open_;            // the filter dialogs open, innermost last
    std::map<int32_t, Json> shownItems_;            // the items as the page last saw them
    int64_t lastSeq_ = 0;                           // the newest action applied in the open dialog
    std::string owner_;                             // the page that opened the dialog
    std::unique_ptr<std::promise<Json>> shown_;     // the page waiting for the dialog to show
    Json about_;                                    // the About dialog last shown
    Json messages_ = Json::array();                 // errors and alerts not yet shown
    bool redrawn_ = false;
    std::string startFile_;
    uint64_t seed_ = 0;
    host::FilterRecord* lastFilter_ = nullptr;  // the last filter confirmed with OK
    // What the open command did, in the command line's words, and what it started from.
    std::vector<std::string> recorded_;
    struct CommandLine {
        std::vector<std::string> words;
        std::string before;  // the document's SVG before the command, when it was edited
    };
    CommandLine current_, lastConfirmed_;
    std::vector<toolkit::Action> actions_;  // the open dialog's actions, to replay
    std::vector<toolkit::Action> replay_;   // actions for the next dialog to replay as it shows
    uint64_t commandSeed_ = 0;              // the seed the open command started from
    host::FilterRecord* lastCommandFilter_ = nullptr;  // the filter of the open (or last) command
    bool documentEdited_ = false;  // changed since it was opened or made new
    // While only filter commands changed the drawing, Copy as command line gives one pipeline
    // of their steps from the start file (or the empty page).
    bool byHand_ = false;
    std::vector<std::vector<std::string>> pipeline_;
    void pipelineStep();
    // An edit of a recipe under way: its command line so far (kelvo run --in before.svg --edit ID)
    // and the drawing before it; the words the replay of its actions recorded come before the user's.
    std::optional<CommandLine> editing_;
    std::size_t replayedWords_ = 0;
    // The drawing's own file ("" for none), its name as shown, and changes not saved.
    std::filesystem::path file_;
    std::filesystem::path folder_;  // where Save As writes: the start file's folder
    std::string name_ = "Untitled";
    bool dirty_ = false;
    session::Clipboard clipboard_;
    std::unique_ptr<Recovery> recovery_;
    bool unrecovered_ = false;  // a change committed since the recovery file was last offered
    void changed() { dirty_ = unrecovered_ = true; }
    doc::ArtId context_ = 0;  // the group entered by a double-click
    // The view the pages were last sent: of which document, its revision, the layers it shows.
    const doc::Document* viewDocument_ = nullptr;
    uint64_t viewRevision_ = 0;
    ShownLayers viewLayers_;
    // The document's changes are taken for the view and the spatial index at once: what the
    // index has seen waits here for the next answer's view.
    doc::Document::Changes pendingChanges_;
    std::unordered_map<doc::ArtId, std::size_t> pendingIndex_;  // object -> its place in the above
    session::SpatialIndex spatialIndex_;
    void absorbChanges();
    // The last picture given out, and whether the document changed since: the next view's
    // revision must then differ from the picture's.
    struct Pictured {
        const doc::Document* document = nullptr;
        uint64_t revision = 0;
        bool changed = false;
    };
    std::optional<Pictured> pictured_;
    uint64_t nextRevision(const doc::Document& document) const;
    // Runs a workspace command that throws session::Error to refuse; answers with the state.
    Json workspaceStep(const std::function<void(doc::Document&)>& change);
    Json selectionJson();  // of the changes absorbed: absorbChanges() first
    session::SelectionSummary selection_;  // of the session's document; follows absorbChanges
    void record(const toolkit::Dialog& dialog, const toolkit::Action& action);
    std::size_t recordedLast_ = 0;  // the words the last record() added
    std::vector<std::string> commandStart(const host::FilterRecord& filter);
    // Each filter's last OK, kept in the user's settings: opened with at start, saved at each OK.
    void restoreSettings();
    void keepSettings(const host::FilterRecord& filter);
};

}  // namespace kelvo::studio
