// The studio's working state on the plug-in thread: the document, the filter commands the page
// runs, and the page's stand-in for the user in every dialog (a toolkit driver).
//
// Every member runs on the plug-in thread (see job_queue.h); the server posts the page's
// requests as jobs. Answers are JSON for the page: the dialog as the toolkit's item model, the
// document as our own SVG export with the page and view 0 around it, and the host's messages.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "session/session.h"
#include "studio/job_queue.h"
#include "toolkit/toolkit.h"

namespace kelvo::studio {

using Json = nlohmann::json;

class Studio : public toolkit::Driver {
public:
    Studio(session::Session& session, JobQueue& queue);
    ~Studio() override;

    // A page (re)loads as `client`. Another page's open dialog is cancelled: that page is gone
    // (a reload, a closed tab or a second tab). The command then ends once this job returns, so
    // ask for the state in a job of its own.
    void claim(const std::string& client);
    // The whole state for the page: filters, document, the open dialog, messages.
    Json state();
    // One filter command for `client`: its dialog opens, and `shown` receives the state as soon
    // as the dialog shows (or, when no dialog shows, once the command ended). Returns when the
    // command has ended, after Go when the dialog was confirmed.
    void runCommand(const std::string& client, const std::string& filter, std::promise<Json> shown);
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

    bool dialogOpen() const { return !open_.empty(); }
    const std::string& owner() const { return owner_; }

    // toolkit::Driver
    void run(toolkit::Toolkit& toolkit, toolkit::Dialog& dialog) override;
    void alert(const std::string& text) override;

    static Json itemJson(const toolkit::Item& item);
    static Json dialogJson(const toolkit::Dialog& dialog);

private:
    Json documentJson();
    Json filtersJson();
    Json takeMessages();
    void cancelOpenDialog();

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
};

}  // namespace kelvo::studio
