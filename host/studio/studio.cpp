#include "studio/studio.h"

#include <chrono>
#include <cmath>

#include "io/io.h"

namespace kelvo::studio {

using toolkit::Action;
using toolkit::Dialog;
using toolkit::Item;
using toolkit::ItemType;

namespace {

const char* kindName(ItemType type) {
    switch (type) {
    case ItemType::spinEdit: return "spin";
    case ItemType::textStatic: return "text";
    case ItemType::popupList: return "popup";
    case ItemType::checkBox: return "check";
    case ItemType::pushButton: return "button";
    case ItemType::picturePushButton: return "picture";
    case ItemType::frame: return "frame";
    }
    return "";
}

// View pixels from the page, saturated into the interface's 32-bit integers.
int32_t pixel(const Json& value) {
    double number = value.is_number() ? value.get<double>() : 0;
    if (!std::isfinite(number)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(number), -2147483648.0, 2147483647.0));
}

std::optional<Action::Kind> actionKind(const std::string& name) {
    static const std::map<std::string, Action::Kind> kinds = {
        {"set", Action::Kind::setValue}, {"check", Action::Kind::check}, {"uncheck", Action::Kind::uncheck},
        {"choose", Action::Kind::choose}, {"click", Action::Kind::click}, {"pick", Action::Kind::pick},
        {"ok", Action::Kind::ok},         {"cancel", Action::Kind::cancel}};
    auto found = kinds.find(name);
    if (found == kinds.end()) return std::nullopt;
    return found->second;
}

}  // namespace

Studio::Studio(session::Session& session, JobQueue& queue) : session_(session), queue_(queue) {
    session_.host().toolkit().setDriver(this);
    session_.host().setRedrawObserver([this] { redrawn_ = true; });
}

Studio::~Studio() {
    session_.host().setRedrawObserver(nullptr);
    session_.host().toolkit().setDriver(nullptr);
}

Json Studio::itemJson(const Item& item) {
    Json json = {{"id", item.id},
                 {"type", kindName(item.type)},
                 {"bounds", {item.bounds.left, item.bounds.top, item.bounds.right, item.bounds.bottom}},
                 {"text", item.text},
                 {"visible", item.visible},
                 {"enabled", item.enabled},
                 {"font", item.font}};
    switch (item.type) {
    case ItemType::spinEdit:
        json["decimals"] = item.decimals;
        if (item.isRealSpin()) {
            json["value"] = item.realValue;
            if (item.minReal) json["min"] = *item.minReal;
            if (item.maxReal) json["max"] = *item.maxReal;
        } else {
            json["value"] = item.intValue;
            if (item.minInt) json["min"] = *item.minInt;
            if (item.maxInt) json["max"] = *item.maxInt;
        }
        json["shown"] = item.valueText();
        break;
    case ItemType::checkBox: json["value"] = item.boolValue; break;
    case ItemType::popupList: {
        Json entries = Json::array();
        for (const auto& entry : item.entries) entries.push_back(entry->text);
        json["entries"] = std::move(entries);
        const toolkit::Entry* active = item.activeEntry();
        int32_t selected = -1;
        for (std::size_t i = 0; i < item.entries.size(); ++i)
            if (item.entries[i].get() == active) selected = static_cast<int32_t>(i);
        json["selected"] = selected;
        break;
    }
    case ItemType::picturePushButton:
        // A button with a tracker picks a point in the document; one with only a notifier turns
        // the dialog's pages.
        json["pick"] = item.tracker != nullptr;
        break;
    default: break;
    }
    return json;
}

Json Studio::dialogJson(const Dialog& dialog) {
    Json items = Json::array();
    for (const auto& item : dialog.items) items.push_back(itemJson(*item));
    return {{"serial", std::to_string(dialog.serial)},
            {"title", dialog.title},
            {"width", dialog.bounds.right - dialog.bounds.left},
            {"height", dialog.bounds.bottom - dialog.bounds.top},
            {"items", std::move(items)}};
}

Json Studio::documentJson() {
    doc::Document& document = session_.document();
    const host::View& view = session_.host().view();
    doc::Point topLeft = view.topLeft();
    return {{"svg", io::exportSvg(document)},
            {"page", {{"width", document.width()}, {"height", document.height()}}},
            {"view",
             {{"width", host::View::kWidth},
              {"height", host::View::kHeight},
              {"zoom", view.zoom},
              {"center", {view.center.x, view.center.y}},
              {"left", topLeft.x},
              {"top", topLeft.y}}}};
}

Json Studio::filtersJson() {
    Json filters = Json::array();
    for (const host::FilterRecord* filter : session_.filters())
        filters.push_back({{"name", filter->name}, {"category", filter->category}, {"title", filter->title}});
    return filters;
}

Json Studio::takeMessages() {
    Json taken = std::move(messages_);
    messages_ = Json::array();
    return taken;
}

void Studio::claim(const std::string& client) {
    if (client != owner_) cancelOpenDialog();
    owner_ = client;
}

Json Studio::state() {
    Json json = {{"filters", filtersJson()}, {"document", documentJson()}};
    const bool showing = !open_.empty() && !open_.back()->ended();
    json["dialog"] = showing ? dialogJson(*open_.back()) : Json(nullptr);
    if (showing) {
        shownItems_.clear();
        for (const auto& item : open_.back()->items) shownItems_[item->id] = itemJson(*item);
        json["seq"] = lastSeq_;
    }
    json["messages"] = takeMessages();
    return json;
}

void Studio::cancelOpenDialog() {
    if (open_.empty()) return;
    Dialog& dialog = *open_.back();
    if (!dialog.ended()) session_.host().toolkit().perform(dialog, Action::make(Action::Kind::cancel));
}

void Studio::runCommand(const std::string& client, const std::string& name, std::promise<Json> shown) {
    shown_ = std::make_unique<std::promise<Json>>(std::move(shown));
    KvResult result = kResultOk;
    if (!open_.empty()) {
        messages_.push_back({{"kind", "alert"}, {"text", "Close the open dialog first."}});
    } else {
        owner_ = client;
        host::FilterRecord* filter = nullptr;
        for (host::FilterRecord* candidate : session_.filters())
            if (candidate->name == name) filter = candidate;
        if (filter == nullptr) {
            messages_.push_back({{"kind", "error"}, {"text", "No filter named \"" + name + "\"."}});
        } else {
            redrawn_ = false;
            result = session_.runFilter(*filter);
        }
    }
    if (shown_) {  // no dialog showed: the command ended before or without one
        Json json = state();
        json["result"] = result;
        shown_->set_value(std::move(json));
        shown_.reset();
    }
}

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
        about_ = dialogJson(dialog);
        toolkit.perform(dialog, Action::make(Action::Kind::ok));
        return;
    }
    open_.push_back(&dialog);
    lastSeq_ = 0;
    if (shown_) {
        Json json = state();
        shown_->set_value(std::move(json));
        shown_.reset();
    }
    queue_.runUntil([&] { return dialog.ended(); });
    // The studio is stopping with the dialog open: leaving is Cancel, never OK.
    if (!dialog.ended()) toolkit.perform(dialog, Action::make(Action::Kind::cancel));
    open_.pop_back();
    shownItems_.clear();
}

void Studio::alert(const std::string& text) { messages_.push_back({{"kind", "alert"}, {"text", text}}); }

Json Studio::act(const std::string& client, const Json& request) {
    if (open_.empty()) return {{"refused", "No dialog is open."}, {"ended", true}};
    Dialog& dialog = *open_.back();
    if (client != owner_ || request.value("dialog", std::string()) != std::to_string(dialog.serial))
        return {{"refused", "This action belongs to a dialog that is no longer open."}, {"ended", true}};
    const int64_t seq = request.value("seq", int64_t{0});
    if (seq <= lastSeq_) return {{"duplicate", true}, {"seq", seq}};

    auto kind = actionKind(request.value("kind", std::string()));
    if (!kind) return {{"refused", "Unknown action."}, {"seq", seq}};
    Action action = Action::make(*kind);
    if (request.contains("item") && request["item"].is_number_integer())
        action.item = std::to_string(request["item"].get<int64_t>());
    if (request.contains("value")) {
        const Json& value = request["value"];
        action.value = value.is_string() ? value.get<std::string>() : value.dump();
    }
    if (request.contains("point") && request["point"].is_array() && request["point"].size() == 2)
        action.point = KvIntPoint{pixel(request["point"][0]), pixel(request["point"][1])};
    if (request.contains("modifiers") && request["modifiers"].is_number_integer())
        action.modifiers = static_cast<int32_t>(request["modifiers"].get<int64_t>() & 0xffff);

    const host::View viewBefore = session_.host().view();
    redrawn_ = false;
    lastSeq_ = seq;
    Json answer = {{"seq", seq}};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    try {
        session_.host().toolkit().perform(dialog, action);
    } catch (const toolkit::ActionError& refused) {
        answer["refused"] = refused.what();
    }
    const Clock::time_point performed = Clock::now();
    Json changed = Json::array();
    for (const auto& item : dialog.items) {
        Json now = itemJson(*item);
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
    if (redrawn_ || viewMoved || dialog.ended()) answer["document"] = documentJson();
    answer["messages"] = takeMessages();
    // Where the time went, for the page's latency figures: the plug-in's work, then ours.
    auto milliseconds = [](Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); };
    answer["timing"] = {{"action", milliseconds(performed - started)}, {"answer", milliseconds(Clock::now() - performed)}};
    return answer;
}

void Studio::leave(const std::string& client) {
    if (client == owner_) cancelOpenDialog();
}

Json Studio::about(const std::string& name) {
    about_ = nullptr;
    if (!open_.empty()) return {{"about", nullptr}, {"messages", {{{"kind", "alert"}, {"text", "Close the open dialog first."}}}}};
    for (host::FilterRecord* filter : session_.filters())
        if (filter->name == name) session_.about(*filter->plugin);
    return {{"about", about_}, {"messages", takeMessages()}};
}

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

}  // namespace kelvo::studio
