/*
 * Connects a filter session to a browser page. As the toolkit's driver, run() receives each dialog
 * a filter opens and keeps the job queue turning until actions sent through act() end it.
 * runCommand answers its promise once, either from run() as the dialog appears or after the filter
 * returns. Document edits are gathered into pending changes, and each answer carries either an SVG
 * patch against the last revision the page holds or a whole SVG export. Confirmed commands are
 * recorded as command-line words and chained into a pipeline until a hand edit breaks it. Saving,
 * recovery, stored settings, variations and recipe edits build on that state.
 */
#include "studio/studio.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstring>

#include "io/io.h"
#include "io/paint.h"
#include "session/command_words.h"
#include "session/dialog_json.h"
#include "session/page.h"

namespace kelvo::studio {

using toolkit::Action;
using toolkit::Dialog;
using toolkit::Item;
using toolkit::ItemType;

namespace {

// View pixels from the page, saturated into the interface's 32-bit integers.
int32_t pixel(const Json& value) {
    // Anything that is not a number counts as 0. Rounding happens before clamping, so 12.5 gives
    // 13 and 3e10 saturates to 2147483647.
    double number = value.is_number() ? value.get<double>() : 0;
    // NaN and the infinities stop here, so they never reach the clamp and the integer cast, where
    // the language does not define the result.
    if (!std::isfinite(number)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(number), -2147483648.0, 2147483647.0));
}


}  // namespace

// Registers the studio as the toolkit's driver so every dialog reaches run(). The redraw observer
// sets redrawn_, which act() reads to decide whether its answer carries the document. Restored
// settings that fail to load become alerts in messages_.
Studio::Studio(session::Session& session, JobQueue& queue) : session_(session), queue_(queue) {
    session_.host().toolkit().setDriver(this);
    session_.host().setRedrawObserver([this] { redrawn_ = true; });
    restoreSettings();
}

// Unregisters from the host in the reverse order of the constructor, so the host keeps no pointer
// to a studio that no longer exists.
Studio::~Studio() {
    session_.host().setRedrawObserver(nullptr);
    session_.host().toolkit().setDriver(nullptr);
}

// Builds the page's picture of the document: its layers, selection, page size and view geometry,
// then its SVG. With whole false the SVG goes as a patch where viewPatch can make one, and whole
// otherwise. Each pending change is consumed by exactly one answer.
Json Studio::documentJson(bool whole) {
    doc::Document& document = session_.document();
    const host::View& view = session_.host().view();
    doc::Point topLeft = view.topLeft();
    Json layers = Json::array();
    for (doc::LayerId id : document.layers()) {
        const doc::Art* layer = document.find(id);
        if (layer == nullptr) continue;
        layers.push_back({{"name", layer->name},
                          {"visible", !layer->hidden},
                          {"locked", layer->locked},
                          {"current", id == document.currentLayer()}});
    }
    // The document's changes, for the selection's summary and the view's patch below.
    absorbChanges();
    // The selection is built only after absorbChanges, so its ids and boxes reflect edits that
    // happened since the last answer.
    Json json = {{"selection", selectionJson()},
            {"layers", std::move(layers)},
            {"page", {{"width", document.width()}, {"height", document.height()}}},
            {"view",
             {{"width", host::View::kWidth},
              {"height", host::View::kHeight},
              {"zoom", view.zoom},
              {"center", {view.center.x, view.center.y}},
              {"left", topLeft.x},
              {"top", topLeft.y}}}};
    // The view's SVG: its changes since the last answer that carried it, or whole.
    const doc::Document::Changes changes = std::move(pendingChanges_);
    // Emptying the pending changes and their index here means the next answer patches only what
    // happens after this one.
    pendingChanges_ = {};
    pendingIndex_.clear();
    // True when the document object differs from the one the last whole SVG described; adopt()
    // forces this by clearing viewDocument_.
    const bool switched = &document != viewDocument_;
    std::optional<Json> patch;
    // A patch needs the page to hold this very document, and viewPatch may still decline and send
    // nothing, which leads to a whole SVG below.
    if (!whole && !switched) patch = viewPatch(document, changes, viewLayers_, estimatedSvgSize(document));
    if (patch) {
        json["base"] = viewRevision_;
        // An empty patch leaves the revision as it is, so "base" and "revision" match and the page
        // has nothing to apply.
        if (!patch->empty()) viewRevision_ = nextRevision(document);
        json["patch"] = std::move(*patch);
    } else {
        // A whole resend of an unchanged document keeps its revision. Only a switch or a real
        // change advances it.
        if (switched || !changes.empty()) viewRevision_ = nextRevision(document);
        json["svg"] = io::exportSvg(document, io::SvgOptions{.artIds = true});
        viewDocument_ = &document;
        viewLayers_ = shownLayers(document);
    }
    json["revision"] = viewRevision_;
    // Any revision promised by picture() is settled by this answer, so later revisions no longer
    // need to step past it.
    pictured_.reset();
    return json;
}

// When picture() promised a revision and the document changed afterwards or was replaced, the next
// revision must pass both numbers. Example: viewRevision_ 4, picture promised 5, then an edit
// gives max(4, 5) + 1 = 6. In every other case it is viewRevision_ + 1, which equals the promised
// 5 when nothing changed.
uint64_t Studio::nextRevision(const doc::Document& document) const {
    if (pictured_ && (pictured_->changed || pictured_->document != &document)) return std::max(viewRevision_, pictured_->revision) + 1;
    return viewRevision_ + 1;
}

// Forces a full SVG, for a page that has lost or never had the current revision.
Json Studio::wholeDocument() { return {{"document", documentJson(true)}}; }

// Takes the document's changes and updates the spatial index and selection at once, so hit tests
// and selection queries see them. The changes are then merged into those waiting for the next
// answer, with each object id appearing once.
void Studio::absorbChanges() {
    doc::Document& document = session_.document();
    if (!document.hasChanges()) return;
    doc::Document::Changes changes = document.takeChanges();
    // An edit after a picture makes the picture's promised revision stale, so nextRevision will
    // step past it.
    if (pictured_ && !changes.empty()) pictured_->changed = true;
    spatialIndex_.update(document, changes);
    selection_.follow(changes);
    doc::Document::Changes& pending = pendingChanges_;
    if (pending.empty()) {
        // Nothing waits (the usual case: every answer takes what waits): no merging, and the
        // index of what waits is made only if more changes come before the next answer.
        pending = std::move(changes);
        pendingIndex_.clear();
        return;
    }
    // Built lazily from what already waits. try_emplace keeps the first position of an id.
    if (pendingIndex_.empty())
        for (std::size_t at = 0; at < pending.objects.size(); ++at) pendingIndex_.try_emplace(pending.objects[at].first, at);
    for (const auto& [id, bits] : changes.objects) {
        // New ids are appended and ids already waiting gain the new bits. Example: waiting {(7,
        // a)} plus {(7, b), (9, c)} gives {(7, a|b), (9, c)}.
        auto [at, added] = pendingIndex_.try_emplace(id, pending.objects.size());
        if (added) pending.objects.emplace_back(id, bits);
        else pending.objects[at->second].second |= bits;
    }
    // The flag-like fields are ORed, so a flag set by any absorbed batch stays set until an answer
    // takes it.
    pending.layers |= changes.layers;
    pending.page |= changes.page;
    pending.colourModel |= changes.colourModel;
    pending.symbols |= changes.symbols;
    pending.currentStyle |= changes.currentStyle;
    pending.guides |= changes.guides;
}

namespace {

// Gives "none" for an unpainted paint, else the colour converted to display RGB and written as
// lowercase #rrggbb. Each channel is scaled by 255 and passed through io::clampByte.
std::string hexOf(const session::Paint& paint, const doc::Document& document) {
    if (paint.none) return "none";
    io::Rgb rgb = io::displayRgb(paint.colour, document);
    // Eight bytes hold '#', six hex digits and the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", io::clampByte(rgb[0] * 255), io::clampByte(rgb[1] * 255),
                  io::clampByte(rgb[2] * 255));
    return text;
}

template <class T>
Json orNull(const std::optional<T>& value) {
    // An empty optional becomes JSON null instead of a value.
    return value ? Json(*value) : Json(nullptr);
}

// Each style field is a value or null, so the page can tell an absent field from a set one.
Json styleJson(const std::optional<session::Paint>& fill, const std::optional<session::Paint>& stroke,
               const std::optional<float>& width, const std::optional<float>& opacity, const doc::Document& document) {
    return {{"fill", fill ? Json(hexOf(*fill, document)) : Json(nullptr)},
            {"stroke", stroke ? Json(hexOf(*stroke, document)) : Json(nullptr)},
            {"strokeWidth", orNull(width)},
            {"opacity", orNull(opacity)}};
}

}  // namespace

// The selection as the page shows it: one box round it all, and each object's box and id while
// they are few (a box a piece would bury a large selection).
Json Studio::selectionJson() {
    // Beyond this many selected objects, boxes and ids go empty while count and bounds are still
    // sent; outlinedAtMost tells the page the limit.
    constexpr std::size_t kOutlinedAtMost = 50;
    const doc::Document& document = session_.document();
    const std::vector<doc::ArtId>& ids = selection_.selected(document);
    const std::optional<doc::Rect>& all = selection_.bounds(document);
    Json boxes = Json::array(), shown = Json::array();
    if (ids.size() <= kOutlinedAtMost)
        for (doc::ArtId id : ids) {
            doc::Rect box = document.bounds(id);
            boxes.push_back({box.left, box.top, box.right, box.bottom});
            shown.push_back(id);
        }
    const session::SelectionStyle& style = selection_.style(document);
    return {{"count", ids.size()},
            {"bounds", all ? Json{all->left, all->top, all->right, all->bottom} : Json(nullptr)},
            {"boxes", std::move(boxes)},
            {"ids", std::move(shown)},
            {"outlinedAtMost", kOutlinedAtMost},
            {"context", context_},
            {"style", styleJson(style.fill, style.stroke, style.strokeWidth, style.opacity, document)}};
}

// Each filter's name, category and title, in the session's order.
Json Studio::filtersJson() {
    Json filters = Json::array();
    for (const host::FilterRecord* filter : session_.filters())
        filters.push_back({{"name", filter->name}, {"category", filter->category}, {"title", filter->title}});
    return filters;
}

// Hands over the waiting messages once. The member is reset to an empty array, not left
// moved-from, so later push_back calls still add to an array.
Json Studio::takeMessages() {
    Json taken = std::move(messages_);
    messages_ = Json::array();
    return taken;
}

// A different client taking over cancels the open dialog. The exception is a dialog that is open
// with no owner recorded: the claimant adopts it and it stays open.
void Studio::claim(const std::string& client) {
    if (client != owner_ && !(owner_.empty() && dialogOpen())) cancelOpenDialog();
    owner_ = client;
}

// The full answer the page rebuilds itself from: filters, document, constants, studio state, the
// open dialog if any, and all waiting messages. wholeDocument is passed on to documentJson.
Json Studio::state(bool wholeDocument) {
    Json json = {{"filters", filtersJson()}, {"document", documentJson(wholeDocument)}};
    const doc::Document& document = session_.document();
    const doc::PathStyle& current = document.currentStyle();
    // The current style keeps a colour even when its paint is off, so off maps to a "none" Paint.
    auto paintOf = [](bool on, const doc::Colour& colour) { return on ? session::Paint{false, colour} : session::Paint{true, {}}; };
    json["constants"] = {{"viewWidth", host::View::kWidth},
                         {"viewHeight", host::View::kHeight},
                         {"pickModifier", kModifierPick}};
    // The seed travels as text, so a reader that parses JSON numbers as doubles loses no digit of
    // the 64-bit value.
    json["studio"] = {{"seed", std::to_string(seed_)},
                      {"file", file_.empty() ? "" : file_.filename().string()},
                      {"name", name_},
                      {"dirty", dirty_},
                      {"clipboard", clipboard_.size()},
                      {"style", styleJson(paintOf(current.fillPaint, current.fill), paintOf(current.strokePaint, current.stroke),
                                          current.strokeWidth, 1.0f, document)},
                      {"repeat", lastFilter_ != nullptr ? lastFilter_->title : ""},
                      {"undo", session_.document().canUndo() ? Json(session_.document().undoName()) : Json(nullptr)},
                      {"redo", session_.document().canRedo() ? Json(session_.document().redoName()) : Json(nullptr)}};
    // A dialog that has ended but not yet been popped by run() counts as not shown.
    const bool showing = !open_.empty() && !open_.back()->ended();
    json["dialog"] = showing ? session::dialogJson(*open_.back()) : Json(nullptr);
    if (showing && lastCommandFilter_ != nullptr && lastCommandFilter_->plugin != nullptr)
        json["dialog"]["savedSettings"] = session_.settings().names(lastCommandFilter_->plugin->name);
    if (showing) {
        // The items shown here become the baseline act() compares against, so its answers send
        // only items that differ from them.
        shownItems_.clear();
        for (const auto& item : open_.back()->items) shownItems_[item->id] = session::itemJson(*item);
        // The last sequence number accepted for this dialog, so the page numbers its next action
        // above it.
        json["seq"] = lastSeq_;
    }
    json["messages"] = takeMessages();
    return json;
}

// Acts only on the topmost dialog, and only if it is still running. The cancel ends it, which
// releases run()'s wait on the queue.
void Studio::cancelOpenDialog() {
    if (open_.empty()) return;
    Dialog& dialog = *open_.back();
    if (!dialog.ended()) session_.host().toolkit().perform(dialog, Action::make(Action::Kind::cancel));
}

// Runs the named filter for a client. The promise is answered exactly once: by run() when a dialog
// appears, or below when the filter ended without one. It is kept in shown_ so run() can reach it.
// Returns true only when the filter confirmed with OK.
bool Studio::runCommand(const std::string& client, const std::string& name, std::promise<Json> shown) {
    shown_ = std::make_unique<std::promise<Json>>(std::move(shown));
    KvResult result = kResultOk;
    bool confirmed = false;
    if (!open_.empty()) {
        // Only one dialog at a time: the request is refused with an alert, and the promise is
        // still answered below.
        messages_.push_back({{"kind", "alert"}, {"text", "Close the open dialog first."}});
    } else {
        owner_ = client;
        host::FilterRecord* filter = nullptr;
        // Scans every filter, so with duplicate names the last one matching wins.
        for (host::FilterRecord* candidate : session_.filters())
            if (candidate->name == name) filter = candidate;
        if (filter == nullptr) {
            messages_.push_back({{"kind", "error"}, {"text", "No filter named \"" + name + "\"."}});
        } else if (filter->needsSelectedArt() && !session_.anySelected()) {
            messages_.push_back({{"kind", "alert"},
                                 {"text", filter->title + " works on the selected art: select some first."}});
        } else {
            // Reset so the redraw observer reports only draws made by this command.
            redrawn_ = false;
            // Every command starts its draws from the seed shown, and the next one from the next.
            session_.host().seed(seed_);
            commandSeed_ = seed_;
            lastCommandFilter_ = filter;
            actions_.clear();
            // The "before" SVG is captured only once the document has been edited. Until then the
            // command line reads the start file and needs no copy.
            current_ = CommandLine{commandStart(*filter), documentEdited_ ? io::exportSvg(session_.document()) : ""};
            // Blocks until the filter finishes. Any dialog it opens runs inside this call, through
            // run().
            result = session_.runFilter(*filter);
            if (result == kResultOk) {
                confirmed = true;
                changed();
                keepSettings(*filter);
                lastFilter_ = filter;
                lastConfirmed_ = std::move(current_);
                if (editing_) {
                    // An edit's command line gains only the words recorded after the replayed
                    // ones. Example: replayedWords_ 7 and 10 recorded words append words 7 to 9.
                    editing_->words.insert(editing_->words.end(), lastConfirmed_.words.begin() + static_cast<std::ptrdiff_t>(
                                               std::min(replayedWords_, lastConfirmed_.words.size())), lastConfirmed_.words.end());
                    lastConfirmed_ = std::move(*editing_);
                }
                // Called after lastConfirmed_ holds this command, so the pipeline step is taken
                // from it.
                pipelineStep();
                documentEdited_ = true;
                // The seed advances only on OK, so a cancelled command leaves the same seed for
                // the next attempt.
                ++seed_;
            }
        }
    }
    session_.abandonRecipe();  // an edit prepared for a command that did not run
    editing_.reset();
    if (shown_) {  // no dialog showed: the command ended before or without one
        Json json = state();
        json["result"] = result;
        shown_->set_value(std::move(json));
        shown_.reset();
    }
    return confirmed;
}

// Driver callback for every dialog a filter opens. Error dialogs become error messages and About
// dialogs are captured in about_; both are dismissed with OK at once. Any other dialog is pushed
// on open_, its replayed actions run, the page is answered, and the queue turns until the dialog
// ends.
void Studio::run(toolkit::Toolkit& toolkit, Dialog& dialog) {
    auto textOf = [&](int32_t id) {
        const Item* item = dialog.item(id);
        return item != nullptr ? item->text : std::string();
    };
    if (dialog.resourceId == toolkit::kErrorDialogId) {
        messages_.push_back(
            {{"kind", "error"}, {"title", dialog.title}, {"text", textOf(2)}, {"code", textOf(3)}});
        toolkit.perform(dialog, Action::make(Action::Kind::ok));
        return;
    }
    if (dialog.resourceId == toolkit::kAboutDialogId) {
        about_ = session::dialogJson(dialog);
        toolkit.perform(dialog, Action::make(Action::Kind::ok));
        return;
    }
    open_.push_back(&dialog);
    // Sequence numbers count per dialog, so a new dialog accepts any positive seq again.
    lastSeq_ = 0;
    // A variation adopted: its actions run again before the page sees the dialog.
    for (const Action& action : std::exchange(replay_, {})) {
        try {
            // A pick is recorded before it runs, so its pixel converts through the view as it
            // stood before the pick acted. Other actions are recorded after running.
            if (action.kind == Action::Kind::pick) record(dialog, action);
            toolkit.perform(dialog, action);
            if (action.kind != Action::Kind::pick) record(dialog, action);
            actions_.push_back(action);
        } catch (const toolkit::ActionError& refused) {
            // A refused replayed action becomes an alert, stays out of actions_, and the rest of
            // the replay goes on.
            messages_.push_back({{"kind", "alert"}, {"text", refused.what()}});
        }
    }
    // Marks how many words came from the start and the replay, so an edit's command line later
    // appends only what the user did by hand.
    replayedWords_ = current_.words.size();
    if (shown_) {
        Json json = state();
        shown_->set_value(std::move(json));
        shown_.reset();
    }
    // Other requests, act() among them, run as jobs inside this wait, which is what ends the
    // dialog.
    queue_.runUntil([&] { return dialog.ended(); });
    // The studio is stopping with the dialog open: leaving is Cancel, never OK.
    if (!dialog.ended()) toolkit.perform(dialog, Action::make(Action::Kind::cancel));
    // open_ is popped only after the dialog has ended, so state() keeps showing it until then.
    open_.pop_back();
    shownItems_.clear();
}

void Studio::alert(const std::string& text) { messages_.push_back({{"kind", "alert"}, {"text", text}}); }

// Applies one page action to the open dialog and answers with the changed items, messages, timing,
// and the document when it was redrawn, the view moved or the dialog ended. The client must own
// the dialog and name its serial. A seq not above the last one is answered as a duplicate without
// running again.
Json Studio::act(const std::string& client, const Json& request) {
    if (open_.empty()) return {{"refused", "No dialog is open."}, {"ended", true}};
    Dialog& dialog = *open_.back();
    if (client != owner_ || request.value("dialog", std::string()) != std::to_string(dialog.serial))
        return {{"refused", "This action belongs to a dialog that is no longer open."}, {"ended", true}};
    const int64_t seq = request.value("seq", int64_t{0});
    // Example: after seq 4, a repeated 4 is a duplicate and 5 runs.
    if (seq <= lastSeq_) return {{"duplicate", true}, {"seq", seq}};

    auto kind = session::pageAction(request.value("kind", std::string()));
    if (!kind) return {{"refused", "Unknown action."}, {"seq", seq}};
    Action action = Action::make(*kind);
    if (request.contains("item") && request["item"].is_number_integer())
        action.item = std::to_string(request["item"].get<int64_t>());
    if (request.contains("value")) {
        const Json& value = request["value"];
        // A non-string value is passed as its JSON text: 3 becomes "3" and true becomes "true".
        action.value = value.is_string() ? value.get<std::string>() : value.dump();
    }
    if (request.contains("point") && request["point"].is_array() && request["point"].size() == 2)
        action.point = KvIntPoint{pixel(request["point"][0]), pixel(request["point"][1])};
    if (request.contains("modifiers") && request["modifiers"].is_number_integer())
        action.modifiers = static_cast<int32_t>(request["modifiers"].get<int64_t>() & 0xffff);

    // A copy, so a zoom or pan caused by the action can be detected afterwards.
    const host::View viewBefore = session_.host().view();
    redrawn_ = false;
    // The seq is taken before the action runs, so a refused action still uses up its number.
    lastSeq_ = seq;
    Json answer = {{"seq", seq}};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    try {
        // The view converts a pick's pixel as the action happens, as the command line does.
        if (action.kind == Action::Kind::pick) record(dialog, action);
        session_.host().toolkit().perform(dialog, action);
        if (action.kind != Action::Kind::pick) record(dialog, action);
        // OK and Cancel stay out of actions_, since adoptVariation replays that list into a new
        // dialog and either would end it.
        if (action.kind != Action::Kind::ok && action.kind != Action::Kind::cancel) actions_.push_back(action);
    } catch (const toolkit::ActionError& refused) {
        // A refused pick was recorded before it ran: it did not happen.
        if (action.kind == Action::Kind::pick) current_.words.resize(current_.words.size() - recordedLast_);
        answer["refused"] = refused.what();
    }
    const Clock::time_point performed = Clock::now();
    Json changed = Json::array();
    // operator[] inserts null for an item never shown, so such an item always counts as changed
    // and is sent.
    for (const auto& item : dialog.items) {
        Json now = session::itemJson(*item);
        Json& before = shownItems_[item->id];
        if (now != before) {
            changed.push_back(now);
            before = std::move(now);
        }
    }
    answer["items"] = std::move(changed);
    const host::View& view = session_.host().view();
    bool viewMoved = view.zoom != viewBefore.zoom || !(view.center == viewBefore.center);
    answer["ended"] = dialog.ended();
    // Sending the document only on these events keeps plain item changes cheap.
    if (redrawn_ || viewMoved || dialog.ended()) answer["document"] = documentJson();
    answer["messages"] = takeMessages();
    // Where the time went, for the page's latency figures: the plug-in's work, then ours.
    auto milliseconds = [](Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); };
    answer["timing"] = {{"action", milliseconds(performed - started)}, {"answer", milliseconds(Clock::now() - performed)}};
    return answer;
}

// Only the owner's departure cancels; other clients leaving change nothing.
void Studio::leave(const std::string& client) {
    if (client == owner_) cancelOpenDialog();
}

// about_ is cleared first, so it holds only what run() captures from the About dialog shown below.
// No matching filter leaves it null.
Json Studio::about(const std::string& name) {
    about_ = nullptr;
    if (!open_.empty()) return {{"about", nullptr}, {"messages", {{{"kind", "alert"}, {"text", "Close the open dialog first."}}}}};
    for (host::FilterRecord* filter : session_.filters())
        if (filter->name == name) session_.about(*filter->plugin);
    return {{"about", about_}, {"messages", takeMessages()}};
}

// Exports the current document in the named format. PNG needs a finite resolution from 1 to 2400
// dpi. An unknown format or a bad resolution throws io::Error.
std::string Studio::exportDocument(const std::string& format, double dpi) {
    const doc::Document& document = session_.document();
    if (format == "svg") return io::exportSvg(document);
    if (format == "json") return io::exportJson(document);
    if (format == "pdf") return io::exportPdf(document);
    if (format == "png") {
        if (!std::isfinite(dpi) || dpi < 1 || dpi > 2400) throw io::Error("the resolution must lie between 1 and 2400 dpi");
        return io::exportPng(document, dpi);
    }
    throw io::Error("unknown export format \"" + format + "\"");
}


// A refusal carries the full state, so the page can resynchronise while it reports the reason.
Json Studio::refused(const std::string& reason) {
    Json json = state();
    json["refused"] = reason;
    return json;
}

// Sets zoom and centre from the request, or fits the view to the page or to the visible art when
// "fit" says so. The answer carries the document with the new view.
Json Studio::setView(const Json& request) {
    host::View& view = session_.host().view();
    doc::Document& document = session_.document();
    const std::string fit = request.value("fit", std::string());
    // Document rectangles have top above bottom, so the page spans top = height down to bottom =
    // 0.
    doc::Rect area{0, document.height(), document.width(), 0};
    if (fit == "art") {
        bool any = false;
        for (doc::LayerId layer : document.layers()) {
            const doc::Art* art = document.find(layer);
            // Hidden and empty layers do not count. With no layer left, the area stays the page.
            if (art == nullptr || art->hidden || art->children.empty()) continue;
            doc::Rect box = document.bounds(layer);
            area = any ? doc::Rect{std::min(area.left, box.left), std::max(area.top, box.top),
                                   std::max(area.right, box.right), std::min(area.bottom, box.bottom)}
                       : box;
            any = true;
        }
    }
    if (fit == "page" || fit == "art") {
        // Widths and heights of at least 1 keep an empty or degenerate area from dividing by zero.
        double width = std::max(1.0, double(area.right - area.left)), height = std::max(1.0, double(area.top - area.bottom));
        // The fit leaves a tenth of the view spare: zoom = 0.9 × min(kWidth / width, kHeight /
        // height), clamped to 1/32 through 64.
        view.zoom = static_cast<float>(std::clamp(0.9 * std::min(host::View::kWidth / width, host::View::kHeight / height), 1.0 / 32, 64.0));
        view.center = doc::Point{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    } else {
        // Zoom defaults to the current one, and a non-finite zoom leaves it unchanged.
        double zoom = request.value("zoom", static_cast<double>(view.zoom));
        if (std::isfinite(zoom)) view.zoom = static_cast<float>(std::clamp(zoom, 1.0 / 32, 64.0));
        if (request.contains("center") && request["center"].is_array() && request["center"].size() == 2 &&
            request["center"][0].is_number() && request["center"][1].is_number()) {
            double x = request["center"][0], y = request["center"][1];
            if (std::isfinite(x) && std::isfinite(y))
                view.center = doc::Point{std::clamp(x, -1e6, 1e6), std::clamp(y, -1e6, 1e6)};
        }
    }
    return {{"document", documentJson()}};
}

namespace {

// Reads a finite [x, y] pair. On failure *out is left untouched.
bool readPoint(const Json& value, doc::Point* out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
    double x = value[0], y = value[1];
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    *out = doc::Point{x, y};
    return true;
}



}  // namespace

// Runs change as one undoable command under name, refused while a dialog is open. A returned
// string is a refusal, answered with that reason. Only a change without a refusal marks the
// drawing changed and breaks the pipeline.
Json Studio::asStep(const char* name, const std::function<std::optional<std::string>(doc::Document&)>& change) {
    if (!open_.empty()) return refused("Close the open dialog first.");
    doc::Document& document = session_.document();
    document.beginCommand();
    std::optional<std::string> refusal;
    try {
        refusal = change(document);
    } catch (...) {
        // Even when change throws, the command is closed before rethrowing, so the document is not
        // left inside an open command.
        document.commitCommand(name);
        throw;
    }
    document.commitCommand(name);  // a change that changed nothing makes no step
    if (!refusal) {
        changed();
        byHand_ = true;
    }
    return refusal ? refused(*refusal) : state();
}

// Changes the selection by mode: none, all, point or rect. add extends the selection for point and
// rect. context_ carries the group context chosen by point selection into later selections and
// into the selection answer.
Json Studio::select(const Json& request) {
    doc::Document& document = session_.document();
    const std::string mode = request.value("mode", std::string());
    const bool add = request.value("add", false);
    if (mode == "none") {
        session::selectNone(document);
        context_ = 0;
    } else if (mode == "all") {
        session::selectAll(document, context_);
    } else if (mode == "point") {
        doc::Point at;
        if (!readPoint(request.value("point", Json()), &at)) return refused("A point is needed.");
        const Json& tolerance = request.value("tolerance", Json(0.0));
        session::PointSelection how{add, request.value("below", false), request.value("enter", false)};
        // The spatial index must include the latest edits before a hit test uses it.
        absorbChanges();
        // The tolerance is clamped to 0 through 1000, and a non-number counts as 0.
        session::selectAt(document, at, tolerance.is_number() ? std::clamp(tolerance.get<double>(), 0.0, 1000.0) : 0.0, how,
                          &context_, &spatialIndex_);
    } else if (mode == "rect") {
        const Json& corners = request.value("rect", Json());
        doc::Point a, b;
        if (!corners.is_array() || corners.size() != 4 || !readPoint(Json{corners[0], corners[1]}, &a) ||
            !readPoint(Json{corners[2], corners[3]}, &b))
            return refused("A rectangle is needed.");
        absorbChanges();
        // The corners are normalised, so (10, 50) and (30, 20) give left 10, top 50, right 30,
        // bottom 20 whatever their order.
        session::selectInRect(document, doc::Rect{std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)},
                              add, context_, &spatialIndex_);
    } else {
        return refused("Unknown selection.");
    }
    return state();
}

// Replaces the drawing with an empty one whose page size defaults to Letter and whose colour model
// defaults to cmyk. The new drawing has no file, so Save refuses until Save As names one.
Json Studio::newDocument(const Json& request) {
    if (!open_.empty()) return refused("Close the open dialog first.");
    session::PageSize size;
    try {
        size = session::parsePageSize(request.value("page", std::string("Letter")));
    } catch (const std::exception& failure) {
        return refused(failure.what());
    }
    auto document = std::make_unique<doc::Document>();
    if (document->setPage(size.width, size.height) != doc::Status::ok) return refused("That page size cannot be used.");
    // Maps the model's name to the number setColourModel takes.
    static const std::map<std::string, int> models = {{"gray", 0}, {"rgb", 1}, {"cmyk", 2}};
    auto model = models.find(request.value("colourModel", std::string("cmyk")));
    if (model == models.end()) return refused("The colour model is gray, rgb or cmyk.");
    document->setColourModel(model->second);
    adopt(std::move(document));
    file_.clear();
    name_ = "Untitled";
    return state();
}

// Replaces the drawing with imported SVG. Import warnings become alerts and the display name is
// the file stem, so "map.svg" gives "map". The answer's "history" tells the page the old undo
// history is gone.
Json Studio::openDocument(const std::string& svg, const std::string& name) {
    if (!open_.empty()) return refused("Close the open dialog first.");
    std::vector<std::string> warnings;
    try {
        adopt(io::importSvg(svg, &warnings, name.empty() ? "drawing.svg" : name));
    } catch (const io::Error& failure) {
        return refused(failure.what());
    }
    for (const std::string& warning : warnings) messages_.push_back({{"kind", "alert"}, {"text", warning}});
    file_.clear();
    name_ = std::filesystem::path(name.empty() ? "drawing.svg" : name).stem().string();
    messages_.push_back({{"kind", "note"},
                         {"text", "Opened " + (name.empty() ? std::string("a drawing") : name) +
                                      ": the history of the previous drawing is gone, and Save As names its file."}});
    Json json = state();
    json["history"] = "cleared";
    return json;
}

// Installs a new document and resets everything tied to the old one: selection, spatial index,
// pending changes and context. The old document's style and swatches are read before setDocument
// replaces it.
void Studio::adopt(std::unique_ptr<doc::Document> document) {
    // The user's current style and swatches stay with the studio, whatever the document.
    const doc::Document& old = session_.document();
    document->setCurrentStyle(old.currentStyle());
    document->setSwatches(old.swatches());
    session_.host().setDocument(std::move(document));
    // nullptr never equals a document, so documentJson sees a switch and sends a whole SVG.
    viewDocument_ = nullptr;  // the next answer carries the new document whole
    // A picture of the old document must not share a revision with the new one.
    if (pictured_) pictured_->changed = true;
    selection_ = {};
    spatialIndex_ = {};
    pendingChanges_ = {};
    pendingIndex_.clear();
    documentEdited_ = true;  // a document from the page is no file the command line knows
    byHand_ = true;
    dirty_ = false;
    context_ = 0;
}

// Sets the drawing's file and derives the Save As folder: the working directory when there is no
// start file, else the file's parent folder. The error_code overloads report failure without
// throwing. Pending recovered work for this file is then adopted.
void Studio::setStartFile(std::string path) {
    startFile_ = std::move(path);
    file_ = startFile_;
    std::error_code error;
    folder_ = startFile_.empty() ? std::filesystem::current_path(error) : std::filesystem::absolute(file_, error).parent_path();
    if (!startFile_.empty()) name_ = file_.stem().string();
    recovery_ = std::make_unique<Recovery>(Recovery::fileFor(startFile_));
    // Work a studio on this drawing did not save before it ended without a clean exit.
    if (std::optional<std::string> kept = recovery_->pending()) {
        std::vector<std::string> warnings;
        try {
            adopt(io::importSvg(*kept, &warnings, recovery_->file().filename().string()));
            // The restored work counts as a change, so saving it writes it to the drawing's file.
            changed();
            messages_.push_back({{"kind", "note"},
                                 {"text", "Restored the unsaved work on " + name_ +
                                              " from when the studio last stopped without a clean exit (" +
                                              recovery_->file().string() + "). Save keeps it."}});
        } catch (const io::Error& failure) {
            // An unreadable recovery file leaves the start drawing in place and reports an alert.
            messages_.push_back({{"kind", "alert"}, {"text", std::string("The recovery file cannot be read: ") + failure.what()}});
        }
    }
}

// Writes the drawing to the recovery file only when work is unrecovered and no dialog is open, so
// what it keeps is confirmed work. The flag is cleared before writing, so one offer covers all
// changes up to now.
void Studio::keepRecovery() {
    if (!unrecovered_ || !open_.empty() || !recovery_) return;
    unrecovered_ = false;
    recovery_->offer(io::exportSvg(session_.document()));
}

// A clean exit removes the recovery file, so the next start finds nothing to restore.
void Studio::endCleanly() {
    if (recovery_) recovery_->remove();
}

// Writes the drawing to its file through io::writeFileAtomically. The dirty and unrecovered flags
// are cleared, and the recovery file removed, only after the write succeeds.
Json Studio::save() {
    if (!open_.empty()) return refused("Close the open dialog first: Save writes only confirmed work.");
    if (file_.empty()) return refused("This drawing has no file yet: use Save As to name one.");
    try {
        io::writeFileAtomically(file_.string(), io::exportSvg(session_.document()));
    } catch (const io::Error& failure) {
        return refused(failure.what());
    }
    dirty_ = unrecovered_ = false;
    if (recovery_) recovery_->remove();
    messages_.push_back({{"kind", "note"}, {"text", "Saved " + file_.filename().string() + "."}});
    return state();
}

// Saves under a bare file name inside folder_. Existing files need "overwrite" unless the target
// is the drawing's own file. The file and display name change before the write, so they hold the
// new name whatever save() then answers.
Json Studio::saveAs(const Json& request) {
    if (!open_.empty()) return refused("Close the open dialog first: Save writes only confirmed work.");
    const Json& given = request.value("name", Json());
    if (!given.is_string()) return refused("Save As needs a file name.");
    std::string name = given.get<std::string>();
    // The leading-dot test alone already rules out "." and "..".
    if (name.empty() || name.size() > 255 || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == ".." || name.front() == '.' || name.find('\0') != std::string::npos)
        return refused("A file name without folders is needed (the drawing folder is " + folder_.filename().string() + ").");
    // The suffix test is case-sensitive: "plan" becomes "plan.svg", but "plan.SVG" becomes
    // "plan.SVG.svg".
    if (!name.ends_with(".svg")) name += ".svg";
    const std::filesystem::path target = folder_ / name;
    std::error_code error;
    const bool exists = std::filesystem::exists(target, error);
    // With an error_code, equivalent reports false on failure, for instance when the target does
    // not exist yet.
    const bool own = !file_.empty() && std::filesystem::equivalent(target, file_, error);
    if (exists && !own && !request.value("overwrite", false))
        return refused(name + " exists already: choose another name, or confirm to replace it.");
    file_ = target;
    name_ = target.stem().string();
    return save();
}

// Builds a download name from the display name. Characters other than letters, digits, '-', '_'
// and '.' become '_', so "my map" with "png" gives "my_map.png". An empty name gives "drawing".
std::string Studio::downloadName(const std::string& format) const {
    std::string stem;
    for (char c : name_) stem += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    return (stem.empty() ? std::string("drawing") : stem) + "." + format;
}

namespace {

// A colour as the command line writes it, or none; false for anything else.
bool readPaint(const Json& value, session::Paint* out) {
    if (!value.is_string()) return false;
    try {
        *out = session::readPaint(value.get<std::string>());
    } catch (const session::Error&) {
        return false;
    }
    return true;
}

}  // namespace

// Sets the current style and restyles the selection in one undo step named "Style". Every field is
// checked before anything changes, so one refusal leaves both untouched. Fill and stroke colours
// are converted into the document's colour model.
Json Studio::setStyle(const Json& request) {
    doc::PathStyle style = session_.document().currentStyle();
    session::Paint paint;
    if (request.contains("fill")) {
        if (!readPaint(request["fill"], &paint)) return refused("A fill is #rrggbb, rgb(r, g, b), cmyk(c, m, y, k), gray(g) or none.");
        style.fillPaint = !paint.none;
        if (!paint.none) style.fill = session::inColourModel(paint.colour, session_.document().colourModel());
    }
    if (request.contains("stroke")) {
        if (!readPaint(request["stroke"], &paint)) return refused("A stroke is #rrggbb, rgb(r, g, b), cmyk(c, m, y, k), gray(g) or none.");
        style.strokePaint = !paint.none;
        if (!paint.none) style.stroke = session::inColourModel(paint.colour, session_.document().colourModel());
    }
    session::StyleChange change;
    // The change is taken from the converted style, so the selection gets the same colour as the
    // current style, with "none" when the paint is off.
    if (request.contains("fill")) change.fill = session::Paint{!style.fillPaint, style.fill};
    if (request.contains("stroke")) change.stroke = session::Paint{!style.strokePaint, style.stroke};
    if (request.contains("strokeWidth")) {
        const Json& width = request["strokeWidth"];
        if (!width.is_number() || !std::isfinite(width.get<double>()) || width.get<double>() < 0 || width.get<double>() > 1000)
            return refused("A stroke width lies between 0 and 1000 points.");
        style.strokeWidth = width.get<float>();
        change.strokeWidth = style.strokeWidth;
    }
    if (request.contains("opacity")) {
        const Json& opacity = request["opacity"];
        // The negated test also refuses NaN, which fails both comparisons.
        if (!opacity.is_number() || !(opacity.get<double>() >= 0 && opacity.get<double>() <= 1))
            return refused("An opacity lies between 0 and 1.");
        change.opacity = opacity.get<float>();
    }
    return workspaceStep([&](doc::Document& document) {
        session::asStep(document, "Style", [&] {
            document.setCurrentStyle(style);
            session::restyleSelection(document, change);
        });
    });
}

// Sets the seed the next command starts from. The text must be a whole unsigned number: "-1",
// "12x" and values above the 64-bit range are refused. The host is seeded at once.
Json Studio::setSeed(const Json& request) {
    const std::string text = request.value("seed", std::string());
    uint64_t seed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return refused("A seed is a whole number from 0 to 18446744073709551615.");
    session_.host().seed(seed);
    seed_ = seed;
    return state();
}

namespace {

}  // namespace

// The command line that would start the current filter as it now stands: filter name, input file,
// selection, seed, the stored record and the view. The name is what follows the first '_',
// lowercased, so "Kv_Twirl" gives "twirl". With no '_', find gives npos and npos + 1 wraps to 0,
// keeping the whole name.
std::vector<std::string> Studio::commandStart(const host::FilterRecord& filter) {
    std::string name = filter.name.substr(filter.name.find('_') + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> words = {"kelvo", "run", name};
    // After any edit the input is the "before" SVG captured by runCommand. With no edit and no
    // start file, --in is left out.
    if (documentEdited_) {
        words.insert(words.end(), {"--in", "before.svg"});
    } else if (!startFile_.empty()) {
        words.insert(words.end(), {"--in", startFile_});
    }
    bool all = true, any = false;
    std::vector<std::string> named;
    session_.document().forEach([&](const doc::Art& art) {
        if (art.kind == doc::ArtKind::layer) return;
        any = any || art.selected;
        all = all && art.selected;
        if (art.selected && !art.name.empty()) named.push_back(art.name);
    });
    // "all" needs every non-layer object selected. A partial selection is listed only by the names
    // it has, and selected objects without names are left out of the list.
    if (any && all) {
        words.insert(words.end(), {"--select", "all"});
    } else if (any && !named.empty()) {
        std::string list;
        for (const std::string& id : named) list += (list.empty() ? "" : ",") + id;
        words.insert(words.end(), {"--select", list});
    }
    words.insert(words.end(), {"--seed", std::to_string(seed_)});
    // A later use starts from the last OK's record, which a fresh run has not: it is given.
    if (std::optional<std::string> opened = session::recordOf(session_.host(), filter))
        words.insert(words.end(), {"--record", session::toHex(*opened)});
    // The filters place art and convert picks through the view: a moved one is given.
    const host::View& view = session_.host().view();
    const host::View fresh;
    if (view.zoom != fresh.zoom || !(view.center == fresh.center)) {
        char text[96];
        // %.17g round-trips a double and %.9g a float, so the command line reproduces the view
        // exactly.
        std::snprintf(text, sizeof text, "%.9g,%.17g,%.17g", view.zoom, view.center.x, view.center.y);
        words.insert(words.end(), {"--view", text});
    }
    return words;
}

// Applies each plug-in's stored "last" settings at start-up. A failure becomes an alert and the
// other filters still get theirs.
void Studio::restoreSettings() {
    for (host::FilterRecord* filter : session_.filters()) {
        if (filter->plugin == nullptr || !session_.settings().last(filter->plugin->name)) continue;
        try {
            session_.useSettings(*filter, "last");
        } catch (const session::Error& failure) {
            messages_.push_back({{"kind", "alert"}, {"text", failure.what()}});
        }
    }
}

// Stores the open dialog's current settings under a name of 1 to 100 characters. Needs a dialog
// still running and a filter that has a record. The note shows the command that uses them.
Json Studio::saveSettings(const Json& request) {
    if (open_.empty() || open_.back()->ended() || lastCommandFilter_ == nullptr) return refused("Saving settings needs an open dialog.");
    const Json& name = request.value("name", Json());
    if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > 100)
        return refused("Settings are saved under a name of 1 to 100 characters.");
    std::optional<std::string> record = session::recordOf(session_.host(), *lastCommandFilter_);
    if (!record || lastCommandFilter_->plugin == nullptr) return refused("This filter has no settings to save yet.");
    session_.settings().setNamed(lastCommandFilter_->plugin->name, name.get<std::string>(), *record);
    try {
        session_.settings().save();
    } catch (const std::exception& failure) {
        return refused(std::string("The settings cannot be saved: ") + failure.what());
    }
    messages_.push_back({{"kind", "note"},
                         {"text", "Saved the settings as \"" + name.get<std::string>() + "\" (kelvo run " +
                                      lastCommandFilter_->plugin->name + " --settings '" + name.get<std::string>() + "')."}});
    return state();
}


// After an OK, stores the filter's record as its plug-in's "last" settings. A failed save to disk
// is only an alert: the command stays confirmed.
void Studio::keepSettings(const host::FilterRecord& filter) {
    std::optional<std::string> record = session::recordOf(session_.host(), filter);
    if (!record || filter.plugin == nullptr) return;
    session_.settings().setLast(filter.plugin->name, *record);
    try {
        session_.settings().save();
    } catch (const std::exception& failure) {
        messages_.push_back({{"kind", "alert"}, {"text", std::string("The filter's settings cannot be kept: ") + failure.what()}});
    }
}

void Studio::pipelineStep() {
    if (byHand_ || lastConfirmed_.words.size() < 3) {
        pipeline_.clear();
        return;
    }
    // The step: the command's words from the filter's name on, its draws started anew from its
    // own seed, the drawing the steps before left as its input.
    std::vector<std::string> step;
    for (std::size_t i = 2; i < lastConfirmed_.words.size(); ++i) {
        const std::string& word = lastConfirmed_.words[i];
        // Later steps drop --in and its value, since the previous step's output is their input.
        // The bounds test makes sure the value exists.
        if (!pipeline_.empty() && word == "--in" && i + 1 < lastConfirmed_.words.size()) {
            ++i;
            continue;
        }
        step.push_back(!pipeline_.empty() && word == "--seed" ? "--reseed" : word);
    }
    // A view moved for an earlier step stays for the later ones unless they say otherwise.
    if (!pipeline_.empty() && std::find(step.begin(), step.end(), "--view") == step.end()) {
        const host::View fresh;
        char text[96];
        std::snprintf(text, sizeof text, "%.9g,%.17g,%.17g", fresh.zoom, fresh.center.x, fresh.center.y);
        // The default view is inserted right after the filter name.
        step.insert(step.begin() + 1, {"--view", text});
    }
    pipeline_.push_back(std::move(step));
    std::vector<std::string> words = {"kelvo", "run"};
    for (const auto& one : pipeline_) {
        if (words.size() > 2) words.push_back("+");
        words.insert(words.end(), one.begin(), one.end());
    }
    // The chain starts from the drawing the first step read, so no "before" SVG is kept for it.
    lastConfirmed_ = CommandLine{std::move(words), ""};
}

// Appends the words for one dialog action to the running command line. The count is kept so act()
// can remove the words of a pick that was refused.
void Studio::record(const Dialog& dialog, const Action& action) {
    std::vector<std::string> words = session::commandWords(dialog, action, session_.host().view());
    current_.words.insert(current_.words.end(), words.begin(), words.end());
    recordedLast_ = words.size();
}

// The last confirmed command as one shell-quoted line ending in "-o result.svg". "before" carries
// the SVG that its before.svg input stands for, and is empty when the line reads the start file or
// has no --in.
Json Studio::lastCommandLine() {
    if (lastConfirmed_.words.empty()) return {{"refused", "No filter has run yet."}};
    std::string line;
    for (const std::string& word : lastConfirmed_.words) line += (line.empty() ? "" : " ") + session::shellWord(word);
    line += " -o result.svg";
    return {{"command", line}, {"before", lastConfirmed_.before}};
}

Json Studio::undrawnWarning() const { return {{"warning", io::undrawnWarning(session_.document())}}; }

namespace {

// Whether `markup` holds a style element, with or without a prefix.
bool holdsStyleSheet(std::string_view markup) {
    // Checks each occurrence of "style" for a '<' or ':' just before it and whitespace, '/', '>'
    // or the end just after. So "<style>" and "<svg:style " match, while "style=" and
    // "<stylesheet" do not.
    for (std::size_t at = markup.find("style"); at != std::string_view::npos; at = markup.find("style", at + 5)) {
        const char before = at > 0 ? markup[at - 1] : ' ';
        const char after = at + 5 < markup.size() ? markup[at + 5] : '>';
        if ((before == '<' || before == ':') && std::strchr(" \t\r\n/>", after) != nullptr) return true;
    }
    return false;
}

// Whether the page shows `document` otherwise than PNG output draws it.
bool pageShowsOtherwise(const doc::Document& document) {
    for (const doc::KeptMarkup& kept : document.keptMarkup())
        if (holdsStyleSheet(kept.markup)) return true;
    bool otherwise = false;
    // Stops testing after the first hit, though forEach still visits the remaining art.
    document.forEach([&](const doc::Art& art) {
        if (otherwise) return;
        otherwise = art.guide || (art.kind == doc::ArtKind::opaque && holdsStyleSheet(art.extras().opaque->markup));
    });
    return otherwise || !io::undrawnWarning(document).empty();
}

}  // namespace

// Renders the current view with a margin as PNG, for large documents whose PNG matches their SVG.
// Otherwise it gives nothing and the page keeps to SVG. The result carries the revision the next
// answer will send.
std::optional<Studio::Picture> Studio::picture(int width, int height) {
    const doc::Document& document = session_.document();
    if (document.objectCount() < kPictureAtLeast || pageShowsOtherwise(document)) return std::nullopt;
    const host::View& view = session_.host().view();
    const doc::Point topLeft = view.topLeft();
    const double viewWidth = host::View::kWidth / static_cast<double>(view.zoom);
    const double viewHeight = host::View::kHeight / static_cast<double>(view.zoom);
    Picture picture;
    // The view's top is flipped into PNG coordinates, where y grows downwards from the page top.
    const double shown[4] = {topLeft.x, document.height() - topLeft.y, viewWidth, viewHeight};
    std::copy(shown, shown + 4, picture.view);
    picture.page[0] = document.width();
    picture.page[1] = document.height();
    picture.zoom = view.zoom;
    // The view at the scale that fits it in width × height, and the margin in whole pixels: the
    // pixels of a picture drawn for the stage's own pixels fall on the stage's.
    const double scale = std::min({width / viewWidth, height / viewHeight, 2400 / 72.0});
    // The margin is a twentieth of the view on each side, rounded up to whole pixels. The 1e-6
    // keeps a product of exactly 40 from rounding up to 41 through float error. Example: a
    // 400-point view at scale 2 gives a 40-pixel margin and a width of 800 + 80 = 880 pixels.
    const double marginX = std::ceil(viewWidth / 20 * scale - 1e-6), marginY = std::ceil(viewHeight / 20 * scale - 1e-6);
    io::Region region{shown[0] - marginX / scale, shown[1] - marginY / scale, scale, 0, 0};
    region.width = static_cast<long long>(std::ceil(viewWidth * scale - 1e-6) + 2 * marginX);
    region.height = static_cast<long long>(std::ceil(viewHeight * scale - 1e-6) + 2 * marginY);
    picture.png = io::exportPngRegion(document, region);
    // The box is in document units, so the page can place the image over the view.
    const double box[4] = {region.left, region.top, region.width / scale, region.height / scale};
    std::copy(box, box + 4, picture.box);
    // The revision of the view the next answer sends, and from now on any change makes that later.
    absorbChanges();
    const bool switched = &document != viewDocument_;
    // Example: viewRevision_ 7 with changes waiting gives 8. nextRevision yields 8 again if
    // nothing changes before the next answer, and 9 if something does.
    picture.revision = viewRevision_ + (switched || !pendingChanges_.empty() ? 1 : 0);
    pictured_ = Pictured{&document, picture.revision, false};
    return picture;
}

// Adds a layer or sets a layer's visibility, lock and current state, as one undo step named
// "Layers".
Json Studio::setLayer(const Json& request) {
    return asStep("Layers", [&](doc::Document& document) -> std::optional<std::string> {
    const std::vector<doc::LayerId> layers = document.layers();
    if (request.value("add", false)) {
        doc::LayerId added = 0;
        if (document.insertLayer(layers.back(), doc::Placement::above, &added) != doc::Status::ok)
            return "A layer cannot be added here.";
        // Named by the new count, so a fourth layer becomes "Layer 4".
        document.setName(added, "Layer " + std::to_string(layers.size() + 1));
        return std::nullopt;
    }
    const Json& index = request.value("index", Json());
    if (!index.is_number_integer() || index.get<int64_t>() < 0 || index.get<int64_t>() >= static_cast<int64_t>(layers.size()))
        return "No such layer.";
    const doc::LayerId layer = layers[static_cast<std::size_t>(index.get<int64_t>())];
    // A flag that is present but not a boolean is ignored.
    if (request.contains("visible") && request["visible"].is_boolean()) document.setLayerHidden(layer, !request["visible"].get<bool>());
    if (request.contains("locked") && request["locked"].is_boolean()) document.setLayerLocked(layer, request["locked"].get<bool>());
    if (request.value("current", false)) document.setCurrentLayer(layer);
    return std::nullopt;
    });
}

std::vector<Studio::Variation> Studio::variations(int count, bool tumble, const std::filesystem::path& folder,
                                                  std::string* refusal) {
    if (open_.empty() || open_.back()->ended() || current_.words.size() < 3) {
        *refusal = "Variations need an open dialog.";
        return {};
    }
    // The document the command started from, as the runs' input.
    std::vector<std::string> start(current_.words.begin() + 1, current_.words.end());
    auto in = std::find(start.begin(), start.end(), "--in");
    if (in != start.end() && *(in + 1) == "before.svg") {
        const std::filesystem::path before = folder / "before.svg";
        // The "before" SVG is written into the folder, and --in is pointed at its full path there.
        io::writeFileAtomically(before.string(), current_.before);
        *(in + 1) = before.string();
    }
    auto seedWord = std::find(start.begin(), start.end(), "--seed");
    std::vector<Variation> sheet;
    for (int i = 0; i < std::clamp(count, 1, 48); ++i) {
        Variation variation;
        variation.seed = tumble ? commandSeed_ : commandSeed_ + 1 + static_cast<uint64_t>(i);
        variation.arguments = start;
        if (seedWord != start.end()) variation.arguments[static_cast<std::size_t>(seedWord - start.begin()) + 1] = std::to_string(variation.seed);
        if (tumble)
            for (int k = 0; k <= i; ++k) variation.arguments.push_back("--tumble");
        variation.output = folder / ("variation-" + std::to_string(i + 1) + ".svg");
        variation.arguments.insert(variation.arguments.end(), {"--quiet", "-o", variation.output.string()});
        sheet.push_back(std::move(variation));
    }
    return sheet;
}

// Prepares a rerun as the chosen variation. The dialog's actions so far, plus up to 48 tumble
// clicks, are handed back as the replay, and the seed is set to the variation's. The open dialog
// is cancelled, so its command is not confirmed.
bool Studio::adoptVariation(uint64_t seed, int tumbles, std::string* filter, std::vector<Action>* replay) {
    if (open_.empty() || open_.back()->ended() || lastCommandFilter_ == nullptr) return false;
    *replay = actions_;
    // The click --tumble makes, resolved by the dialog as the command line's is.
    const Action tumble = *session::readAction("--tumble", [] { return std::string(); });
    for (int k = 0; k < std::clamp(tumbles, 0, 48); ++k) replay->push_back(tumble);
    *filter = lastCommandFilter_->name;
    cancelOpenDialog();
    seed_ = seed;
    return true;
}

// replay_ is set before the command runs, so run() finds it when the dialog opens. It is cleared
// after, in case no dialog took it.
void Studio::replayCommand(const std::string& client, const std::string& filter, std::vector<Action> replay,
                           std::promise<Json> shown) {
    replay_ = std::move(replay);
    runCommand(client, filter, std::move(shown));
    replay_.clear();
}

namespace {

// The object asked about: {art}, or the topmost one painted at {point}.
doc::ArtId objectOf(const doc::Document& document, const Json& request) {
    // An explicit art id wins. Otherwise the first hit counts as the topmost, and 0 means nothing
    // was found.
    if (request.contains("art") && request["art"].is_number_integer()) return request["art"].get<doc::ArtId>();
    const Json& point = request.value("point", Json());
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) return 0;
    const Json& tolerance = request.value("tolerance", Json(0.0));
    std::vector<doc::ArtId> hits = session::hitsAt(document, doc::Point{point[0].get<double>(), point[1].get<double>()},
                                                   tolerance.is_number() ? std::clamp(tolerance.get<double>(), 0.0, 1000.0) : 0.0);
    return hits.empty() ? 0 : hits.front();
}

}  // namespace

// Cancels the open dialog and gives back its filter's name so a caller can run it again. Returns
// false when no dialog is running.
bool Studio::leaveForSettings(std::string* filter) {
    if (open_.empty() || open_.back()->ended() || lastCommandFilter_ == nullptr) return false;
    *filter = lastCommandFilter_->name;
    cancelOpenDialog();
    return true;
}

// Applies the named settings to every filter with this name, then runs the command. A settings
// failure becomes an alert but does not stop the run.
void Studio::runWithSettings(const std::string& client, const std::string& filter, const std::string& name, std::promise<Json> shown) {
    for (host::FilterRecord* candidate : session_.filters())
        if (candidate->name == filter) try {
                session_.useSettings(*candidate, name);
            } catch (const session::Error& failure) {
                messages_.push_back({{"kind", "alert"}, {"text", failure.what()}});
            }
    runCommand(client, filter, std::move(shown));
}

// Finds the recipe at the requested object and the filter whose plug-in wrote it. filter and title
// stay null when no loaded filter matches, and "problem" carries a read failure.
Json Studio::recipeOf(const Json& request) {
    const doc::Document& document = session_.document();
    std::optional<std::string> id = session::recipeAt(document, objectOf(document, request));
    if (!id) return {{"recipe", nullptr}};
    Json json = {{"id", *id}, {"filter", nullptr}, {"title", nullptr}};
    try {
        const session::Recipe recipe = session::readRecipe(document, *id);
        for (const host::FilterRecord* filter : session_.filters())
            if (filter->plugin != nullptr && filter->plugin->name == recipe.filter) {
                json["filter"] = filter->name;
                json["title"] = filter->title;
            }
    } catch (const session::Error& bad) {
        json["problem"] = bad.what();
    }
    return {{"recipe", std::move(json)}};
}

// Prepares an edit of the recipe at the requested object. Returns null on success and fills the
// filter to run and the actions to replay. The "before" SVG is taken before anything changes, and
// runCommand extends the edit's command line with the words recorded in the dialog.
Json Studio::prepareEdit(const Json& request, std::string* filter, std::vector<Action>* replay) {
    if (!open_.empty()) return {{"refused", "Close the open dialog first."}};
    doc::Document& document = session_.document();
    std::optional<std::string> id = session::recipeAt(document, objectOf(document, request));
    if (!id) return {{"recipe", nullptr}};
    const std::string before = io::exportSvg(document);
    try {
        const session::Recipe recipe = session::readRecipe(document, *id);
        host::FilterRecord& record = session_.useRecipe(recipe, session::Session::RecipeUse::edit, request.value("replace", false), replay);
        *filter = record.name;
        byHand_ = true;  // an edit replaces art: the command line starts from the drawing as it was
        editing_ = CommandLine{{"kelvo", "run", "--in", "before.svg", "--edit", *id}, before};
    } catch (const session::EditedError& edited) {
        // "ask" and the recipe id come back with this refusal but with no other.
        return {{"refused", std::string(edited.what()) + "."}, {"ask", true}, {"recipe", *id}};
    } catch (const session::Error& bad) {
        return {{"refused", std::string(bad.what()) + "."}};
    }
    return nullptr;
}

// Resizes the page round the art with a margin from 0 to 10000 points, 18 by default. This is one
// undo step, and it recentres the view on the new page.
Json Studio::fitPageToArt(const Json& request) {
    const Json& margin = request.value("margin", Json(18));
    if (!margin.is_number() || !std::isfinite(margin.get<double>()) || margin.get<double>() < 0 || margin.get<double>() > 10000)
        return refused("A margin lies between 0 and 10000 points.");
    return asStep("Fit page to art", [&](doc::Document& document) -> std::optional<std::string> {
        session::fitPageToArt(document, margin.get<float>());
        // The view is not part of the document, so this recentring is not part of the undo step.
        session_.host().view().center = doc::Point{document.width() / 2, document.height() / 2};
        return std::nullopt;
    });
}

// Undo and redo are refused while a dialog is open. Either one marks the drawing changed and
// breaks the pipeline.
Json Studio::undo() {
    if (!open_.empty()) return refused("Close the open dialog first.");
    if (!session_.document().undoCommand()) return refused("Nothing to undo.");
    changed();
    byHand_ = true;
    return state();
}

Json Studio::redo() {
    if (!open_.empty()) return refused("Close the open dialog first.");
    if (!session_.document().redoCommand()) return refused("Nothing to redo.");
    changed();
    byHand_ = true;
    return state();
}

// Repeats the last confirmed filter through loader().go, with no dialog. The result is returned
// alongside the state.
Json Studio::repeatLast() {
    if (!open_.empty()) return refused("Close the open dialog first.");
    if (lastFilter_ == nullptr) return refused("No filter has run yet.");
    KvResult result = session_.loader().go(*lastFilter_);
    byHand_ = true;  // a Go without its dialog: no step of a pipeline
    Json json = state();
    json["result"] = result;
    return json;
}

}  // namespace kelvo::studio
