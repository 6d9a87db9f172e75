#include "studio/server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "io/io.h"
#include "studio/guard.h"
#include "studio/http_server.h"
#include "studio/routes.h"
#include "studio/studio.h"
#include "studio/supervisor.h"

namespace kelvo::studio {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using http::Reply;

constexpr std::size_t kMaxDocument = 64 << 20;  // a drawing opened from the page
constexpr auto kAnswerTimeout = 120s;           // the longest a request waits for the plug-in thread
constexpr auto kPageGone = 5s;                  // a page silent this long has been closed
const char* const kScratchPrefix = "kelvo-studio-";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Signals stop the server from a thread of their own (nothing else is safe in a handler).
class SignalWatch {
public:
    SignalWatch() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~SignalWatch() {
        if (thread_.joinable()) {
            pthread_kill(thread_.native_handle(), SIGTERM);
            thread_.join();
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    // Runs `stop` on the first SIGINT or SIGTERM (or when the watch ends).
    void start(std::function<void()> stop) {
        thread_ = std::thread([this, stop = std::move(stop)] {
            int signal = 0;
            sigwait(&set_, &signal);
            stop();
        });
    }

private:
    sigset_t set_{}, previous_{};
    std::thread thread_;
};

// ---- Scratch folders: one a run, named with the studio's pid, so that a later studio can tell
// a dead one's folder (left by a crash) from a live one's and remove it.

fs::path makeScratch() {
    fs::path folder = fs::temp_directory_path() / (kScratchPrefix + std::to_string(::getpid()) + "-" + Guard::newToken().substr(0, 12));
    fs::create_directory(folder);
    return folder;
}

void removeDeadScratch() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kScratchPrefix, 0) != 0) continue;
        const char* digits = name.c_str() + std::strlen(kScratchPrefix);
        pid_t pid = 0;
        auto [end, failed] = std::from_chars(digits, name.c_str() + name.size(), pid);
        struct stat info {};
        if (failed != std::errc() || *end != '-' || pid <= 0 || lstat(entry.path().c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its studio lives (or is another user's)
        fs::remove_all(entry.path(), error);
    }
}

// ---- Variations are drawn by child runs of this program, two at a time (one a core).

class Children {
public:
    // Runs each command line; their exit statuses (-1: not run).
    std::vector<int> run(const std::vector<Studio::Variation>& sheet);
    // No child starts any more; those running are ended.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        for (pid_t pid : running_) ::kill(pid, SIGTERM);
    }

private:
    pid_t spawn(const Studio::Variation& variation, const fs::path& self);

    std::mutex sheet_;  // one sheet at a time: the children are waited for by any pid
    std::mutex mutex_;
    std::set<pid_t> running_;
    bool stopped_ = false;
};

pid_t Children::spawn(const Studio::Variation& variation, const fs::path& self) {
    std::lock_guard lock(mutex_);
    if (stopped_) return 0;
    std::vector<std::string> words = {self.string()};
    words.insert(words.end(), variation.arguments.begin(), variation.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&files);
    if (pid > 0) running_.insert(pid);
    return pid;
}

std::vector<int> Children::run(const std::vector<Studio::Variation>& sheet) {
    std::lock_guard lock(sheet_);
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    std::vector<int> statuses(sheet.size(), -1);
    if (error) return statuses;
    constexpr std::size_t kAtOnce = 2;
    std::map<pid_t, std::size_t> running;
    for (std::size_t next = 0; next < sheet.size() || !running.empty();) {
        while (next < sheet.size() && running.size() < kAtOnce) {
            if (pid_t pid = spawn(sheet[next], self); pid > 0) running[pid] = next;
            ++next;
        }
        if (running.empty()) break;
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        {
            std::lock_guard runningLock(mutex_);
            running_.erase(done);
        }
        auto found = running.find(done);
        if (found == running.end()) continue;
        statuses[found->second] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        running.erase(found);
    }
    return statuses;
}

// ---- Work that waits (for children, or for a dialog to show) runs on threads of its own, a few
// at a time, so that the server's thread never waits.

class Background {
public:
    ~Background() { wait(); }
    // Until every piece of work has ended.
    void wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return count_ == 0; });
    }
    // False when too many run already.
    bool run(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            if (count_ >= kMost) return false;
            ++count_;
        }
        std::thread([this, work = std::move(work)]() mutable {
            work();
            work = nullptr;  // what it holds goes before the count says it ended
            std::lock_guard lock(mutex_);
            --count_;
            done_.notify_all();
        }).detach();
        return true;
    }

private:
    static constexpr int kMost = 16;
    std::mutex mutex_;
    std::condition_variable done_;
    int count_ = 0;
};

// ---- What the handlers share.

struct Context {
    Studio& studio;
    JobQueue& queue;
    Background& background;
    Children& children;
    fs::path web, scratch;
    std::mutex seenMutex;
    std::map<std::string, std::chrono::steady_clock::time_point> lastSeen;  // when each page was last heard from

    void seen(const std::string& client) {
        std::lock_guard lock(seenMutex);
        lastSeen[client] = std::chrono::steady_clock::now();
    }
};

using Handle = std::function<void(Call, Reply)>;

// Runs `job` on the plug-in thread; a failure in it answers 500 with its reason.
void onPluginThread(Context& c, Reply reply, std::function<void()> job) {
    c.queue.post([reply, job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& failure) {
            reply(errorAnswer(500, std::string("the studio failed: ") + failure.what()));
        }
    });
}

// A command of the studio: the body in, the JSON answer out, on the plug-in thread.
Handle command(Context& c, std::function<Json(Studio&, const Json&)> work) {
    return [&c, work = std::move(work)](Call call, Reply reply) {
        c.seen(call.client());
        auto body = std::make_shared<Json>(std::move(call.body));
        onPluginThread(c, reply, [&c, work, body, reply] { reply(jsonAnswer(work(c.studio, *body))); });
    };
}

// Answers with what `shown` gives (the state once a dialog shows), waiting on a thread of its own.
void answerWhenShown(Context& c, Reply reply, std::shared_future<Json> shown) {
    const bool started = c.background.run([reply, shown] {
        if (shown.wait_for(kAnswerTimeout) != std::future_status::ready) return reply(errorAnswer(503, "the studio is busy"));
        try {
            reply(jsonAnswer(shown.get()));
        } catch (const std::future_error&) {
            reply(errorAnswer(503, "the studio is stopping"));
        } catch (const std::exception& failure) {
            reply(errorAnswer(500, std::string("the studio failed: ") + failure.what()));
        }
    });
    if (!started) reply(errorAnswer(503, "the studio is busy"));
}

Handle openFilter(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client(), filter = call.body["filter"];
        c.seen(client);
        auto shown = std::make_shared<std::promise<Json>>();
        answerWhenShown(c, reply, shown->get_future().share());
        c.queue.post([&c, client, filter, shown] { c.studio.runCommand(client, filter, std::move(*shown)); });
    };
}

Handle adopt(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client(), seedText = call.body["seed"];
        c.seen(client);
        uint64_t seed = 0;
        auto [end, error] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
        if (seedText.empty() || error != std::errc() || end != seedText.data() + seedText.size())
            return reply(errorAnswer(400, "a variation is chosen by its seed, a whole number (not " + cut(seedText) + ")"));
        const int tumbles = call.body.value("tumbles", 0);
        onPluginThread(c, reply, [&c, client, seed, tumbles, reply] {
            std::string filter;
            std::vector<toolkit::Action> replay;
            if (!c.studio.adoptVariation(seed, tumbles, &filter, &replay))
                return reply(jsonAnswer(Json{{"refused", "Variations need an open dialog."}}));
            auto shown = std::make_shared<std::promise<Json>>();
            answerWhenShown(c, reply, shown->get_future().share());
            c.queue.post([&c, client, filter, replay, shown] { c.studio.replayCommand(client, filter, replay, std::move(*shown)); });
        });
    };
}

// An edit of a filter's result: its dialog opens with the recipe's settings, as a command opens.
Handle editRecipe(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client();
        c.seen(client);
        auto body = std::make_shared<Json>(std::move(call.body));
        onPluginThread(c, reply, [&c, client, body, reply] {
            std::string filter;
            std::vector<toolkit::Action> replay;
            Json refusal = c.studio.prepareEdit(*body, &filter, &replay);
            if (!refusal.is_null()) return reply(jsonAnswer(refusal));
            auto shown = std::make_shared<std::promise<Json>>();
            answerWhenShown(c, reply, shown->get_future().share());
            c.queue.post([&c, client, filter, replay, shown] { c.studio.replayCommand(client, filter, replay, std::move(*shown)); });
        });
    };
}

// "Mine: NAME": the open dialog again, with the settings saved under that name.
Handle useSettings(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client(), name = call.body["name"];
        c.seen(client);
        onPluginThread(c, reply, [&c, client, name, reply] {
            std::string filter;
            if (!c.studio.leaveForSettings(&filter)) return reply(jsonAnswer(Json{{"refused", "Saved settings need an open dialog."}}));
            auto shown = std::make_shared<std::promise<Json>>();
            answerWhenShown(c, reply, shown->get_future().share());
            c.queue.post([&c, client, filter, name, shown] { c.studio.runWithSettings(client, filter, name, std::move(*shown)); });
        });
    };
}

// The variations drawn by child runs, as the page shows them.
Json drawVariations(Children& children, const std::vector<Studio::Variation>& sheet, bool tumble) {
    Json drawn = Json::array();
    const std::vector<int> statuses = children.run(sheet);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        const Studio::Variation& variation = sheet[i];
        Json entry = {{"seed", std::to_string(variation.seed)}, {"tumbles", tumble ? static_cast<int>(i) + 1 : 0}};
        if (statuses[i] == 0) entry["svg"] = readFile(variation.output);
        else entry["failed"] = statuses[i];
        std::error_code ignored;
        fs::remove(variation.output, ignored);
        drawn.push_back(std::move(entry));
    }
    return Json{{"variations", std::move(drawn)}};
}

Handle variations(Context& c) {
    return [&c](Call call, Reply reply) {
        c.seen(call.client());
        const int count = call.body.value("count", 12);
        const bool tumble = call.body.value("mode", std::string("seeds")) == "tumbles";
        onPluginThread(c, reply, [&c, count, tumble, reply] {
            std::string refusal;
            std::vector<Studio::Variation> sheet;
            try {
                sheet = c.studio.variations(count, tumble, c.scratch, &refusal);
            } catch (const std::exception& failure) {  // the document they start from not written
                refusal = failure.what();
            }
            if (!refusal.empty()) return reply(jsonAnswer(Json{{"refused", refusal}}));
            const bool started = c.background.run([&c, sheet = std::move(sheet), tumble, reply] {
                try {
                    reply(jsonAnswer(drawVariations(c.children, sheet, tumble)));
                } catch (const std::exception& failure) {
                    reply(errorAnswer(500, std::string("the variations failed: ") + failure.what()));
                }
            });
            if (!started) reply(errorAnswer(503, "the studio is busy"));
        });
    };
}

// A page (re)loads: it becomes the studio's page (another's open dialog is cancelled), then the
// state, in a job of its own so that the cancelled command has ended.
Handle claim(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client();
        c.seen(client);
        onPluginThread(c, reply, [&c, client] { c.studio.claim(client); });
        onPluginThread(c, reply, [&c, reply] { reply(jsonAnswer(c.studio.state(true))); });
    };
}

// A user action in the open dialog; when it ends the dialog, the state after the command ended.
Handle act(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client();
        c.seen(client);
        auto body = std::make_shared<Json>(std::move(call.body));
        onPluginThread(c, reply, [&c, client, body, reply] {
            Json answer = c.studio.act(client, *body);
            if (!answer.value("ended", false)) return reply(jsonAnswer(answer));
            onPluginThread(c, reply, [&c, answer, reply]() mutable {
                answer["state"] = c.studio.state();
                reply(jsonAnswer(answer));
            });
        });
    };
}

Handle leave(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string client = call.client();
        c.seen(client);
        c.queue.post([&c, client] { c.studio.leave(client); });
        reply(answer(204, "", ""));
    };
}

Handle openDocument(Context& c) {
    return [&c](Call call, Reply reply) {
        auto text = std::make_shared<std::string>(std::move(call.request.body));
        const std::string name = cut(fs::path(call.request.param("name")).filename().string(), 255);
        onPluginThread(c, reply, [&c, text, name, reply] { reply(jsonAnswer(c.studio.openDocument(*text, name))); });
    };
}

Handle exportDocument(Context& c) {
    return [&c](Call call, Reply reply) {
        static const std::map<std::string, std::string> types = {
            {"svg", "image/svg+xml"}, {"json", "application/json"}, {"pdf", "application/pdf"}, {"png", "image/png"}};
        const std::string format = call.request.param("format");
        const auto type = types.find(format);
        if (type == types.end()) return reply(errorAnswer(400, "the format is svg, json, pdf or png (not " + cut(format) + ")"));
        double dpi = 72;
        const std::string dpiText = call.request.param("dpi");
        if (call.request.hasParam("dpi")) {
            auto [end, error] = std::from_chars(dpiText.data(), dpiText.data() + dpiText.size(), dpi);
            if (dpiText.empty() || error != std::errc() || end != dpiText.data() + dpiText.size())
                return reply(errorAnswer(400, "the resolution is a number (not " + cut(dpiText) + ")"));
        }
        onPluginThread(c, reply, [&c, format, dpi, contentType = type->second, reply] {
            std::string bytes;
            try {
                bytes = c.studio.exportDocument(format, dpi);
            } catch (const io::Error& failure) {
                return reply(errorAnswer(400, failure.what()));
            }
            http::Response response = answer(200, contentType, std::move(bytes));
            response.set("Content-Disposition", "attachment; filename=\"" + c.studio.downloadName(format) + "\"");
            reply(std::move(response));
        });
    };
}

// The art of the view as one picture (see Studio::picture) for a stage of `pixels=W,H` device
// pixels (the picture adds its margin: at most 4506 × 4506 pixels). X-Kelvo-Picture says where it lies and of what, as JSON: {box: what it covers
// and view: the view's box (both [x, y, width, height] in page units, y down), page: [width,
// height], zoom, pixels: the view's size in its pixels, revision: the view's}. 204 when a picture
// would not serve.
Handle picture(Context& c) {
    return [&c](Call call, Reply reply) {
        constexpr long kSide = 4096;  // 16 M pixels at most
        const std::string text = call.request.param("pixels");
        auto side = [](std::string_view digits, long* value) {
            auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
            return error == std::errc() && next == digits.data() + digits.size() && *value >= 1 && *value <= kSide;
        };
        const std::size_t comma = text.find(',');
        long size[2] = {0, 0};
        const bool read = comma != std::string::npos && side(std::string_view(text).substr(0, comma), &size[0]) &&
                          side(std::string_view(text).substr(comma + 1), &size[1]);
        if (!read) return reply(errorAnswer(400, "pixels is W,H: whole numbers from 1 to 4096 (not \"" + cut(text) + "\")"));
        onPluginThread(c, reply, [&c, width = static_cast<int>(size[0]), height = static_cast<int>(size[1]), reply] {
            std::optional<Studio::Picture> made = c.studio.picture(width, height);
            if (!made) return reply(answer(204, "", ""));
            auto four = [](const double (&values)[4]) { return Json{values[0], values[1], values[2], values[3]}; };
            const Json about = {{"box", four(made->box)}, {"view", four(made->view)}, {"page", {made->page[0], made->page[1]}},
                                {"zoom", made->zoom}, {"pixels", {host::View::kWidth, host::View::kHeight}}, {"revision", made->revision}};
            http::Response response = answer(200, "image/png", std::move(made->png));
            response.set("X-Kelvo-Picture", about.dump());
            reply(std::move(response));
        });
    };
}

// The page's own files: index.html at the root, and every .js and .css file directly in its folder.
Handle pageFiles(Context& c) {
    return [&c](Call call, Reply reply) {
        const std::string name = call.request.path == "/" ? "index.html" : call.request.path.substr(1);
        const bool plain = name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") == std::string::npos &&
                           name.front() != '.';
        const std::string type = name.ends_with(".js") ? "text/javascript" : name.ends_with(".css") ? "text/css" : "text/html";
        std::error_code error;
        if (!plain || (type == "text/html" && name != "index.html") || !fs::is_regular_file(c.web / name, error))
            return reply(errorAnswer(404, "no such file: " + cut(name)));
        http::Response response = answer(200, type + "; charset=utf-8", readFile(c.web / name));
        response.set("Content-Security-Policy",
                     "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; frame-ancestors 'none'");
        reply(std::move(response));
    };
}

std::vector<Route> studioRoutes(Context& c) {
    using namespace field;
    const Handle heartbeat = [&c](Call call, Reply reply) {
        c.seen(call.client());
        reply(answer(204, "", ""));
    };
    const Schema filter = {text("filter", 128).needed()};
    const Schema action = {text("dialog", 32).needed(), integer("seq", 0, int64_t{1} << 53).needed(),
                           choice("kind", {"set", "check", "uncheck", "choose", "click", "pick", "ok", "cancel"}).needed(),
                           integer("item", INT32_MIN, INT32_MAX), scalar("value"), numbers("point", 2), integer("modifiers", 0, 0xffff)};
    const std::vector<std::string> kEditOps = {"delete", "duplicate", "copy", "cut", "paste", "paste-in-place",
                                               "group", "ungroup", "forward", "backward", "front", "back"};
    const auto none = BodyKind::none;
    return {
        {"GET", "/", {}, pageFiles(c), none},
        {"GET", "/*", {}, pageFiles(c), none},
        {"GET", "/api/state", {}, command(c, [](Studio& s, const Json&) { return s.state(true); }), none},
        {"GET", "/api/document", {}, command(c, [](Studio& s, const Json&) { return s.wholeDocument(); }), none},
        {"GET", "/api/command-line", {}, command(c, [](Studio& s, const Json&) { return s.lastCommandLine(); }), none},
        {"GET", "/api/export", {}, exportDocument(c), none},
        {"GET", "/api/undrawn", {}, command(c, [](Studio& s, const Json&) { return s.undrawnWarning(); }), none},
        {"GET", "/api/picture", {}, picture(c), none},
        {"POST", "/api/claim", {}, claim(c)},
        {"POST", "/api/heartbeat", {}, heartbeat},
        {"POST", "/api/leave", {}, leave(c)},
        {"POST", "/api/open", filter, openFilter(c)},
        {"POST", "/api/action", action, act(c)},
        {"POST", "/api/about", filter, command(c, [](Studio& s, const Json& b) { return s.about(b["filter"]); })},
        {"POST", "/api/variations", {integer("count", 1, 48), choice("mode", {"seeds", "tumbles"})}, variations(c)},
        {"POST", "/api/adopt", {text("seed", 20).needed(), integer("tumbles", 0, 48)}, adopt(c)},
        {"POST", "/api/view", {choice("fit", {"page", "art"}), number("zoom", 1e-3, 1e3), numbers("center", 2)}, command(c, &Studio::setView)},
        {"POST", "/api/select",
         {choice("mode", {"point", "rect", "all", "none"}).needed(), numbers("point", 2), number("tolerance", 0, 1e6), flag("add"),
          flag("below"), flag("enter"), numbers("rect", 4)},
         command(c, &Studio::select)},
        {"POST", "/api/draw",
         {choice("shape", {"rect", "ellipse", "polygon", "star", "line"}).needed(), numbers("from", 2).needed(),
          numbers("to", 2).needed(), integer("sides", 3, 100), flag("constrain"), flag("centre")},
         command(c, &Studio::draw)},
        {"POST", "/api/transform",
         {numbers("move", 2), numbers("scale", 2, 1e6), number("rotate", -1e6, 1e6), numbers("origin", 2), numbers("matrix", 6)},
         command(c, &Studio::transform)},
        {"POST", "/api/edit", {choice("op", kEditOps).needed()}, command(c, &Studio::edit)},
        {"POST", "/api/align",
         {choice("edge", {"left", "centre", "right", "top", "middle", "bottom"}).needed(), choice("to", {"selection", "page"}).needed()},
         command(c, &Studio::align)},
        {"POST", "/api/place", {choice("op", {"centre-on-page", "fit-to-page"}).needed(), number("margin", 0, 1e9)}, command(c, &Studio::place)},
        {"POST", "/api/eyedropper", {numbers("point", 2).needed(), number("tolerance", 0, 1e6)}, command(c, &Studio::eyedropper)},
        {"POST", "/api/save-as", {text("name", 255).needed(), flag("overwrite")}, command(c, &Studio::saveAs)},
        {"POST", "/api/save-settings", {text("name", 100).needed()}, command(c, &Studio::saveSettings)},
        {"POST", "/api/use-settings", {text("name", 100).needed()}, useSettings(c)},
        {"POST", "/api/recipe-of", {integer("art", 0, int64_t{1} << 53), numbers("point", 2), number("tolerance", 0, 1e6)},
         command(c, &Studio::recipeOf)},
        {"POST", "/api/edit-recipe",
         {integer("art", 0, int64_t{1} << 53), numbers("point", 2), number("tolerance", 0, 1e6), flag("replace")}, editRecipe(c)},
        {"POST", "/api/new", {text("page", 64), choice("colourModel", {"gray", "rgb", "cmyk"})}, command(c, &Studio::newDocument)},
        {"POST", "/api/style", {text("fill", 16), text("stroke", 16), number("strokeWidth", 0, 1e6), number("opacity", 0, 1)},
         command(c, &Studio::setStyle)},
        {"POST", "/api/seed", {text("seed", 32).needed()}, command(c, &Studio::setSeed)},
        {"POST", "/api/layer", {integer("index", 0, 1 << 20), flag("visible"), flag("locked"), flag("current"), flag("add")}, command(c, &Studio::setLayer)},
        {"POST", "/api/fit-page", {number("margin", 0, 1e9)}, command(c, &Studio::fitPageToArt)},
        {"POST", "/api/save", {}, command(c, [](Studio& s, const Json&) { return s.save(); })},
        {"POST", "/api/undo", {}, command(c, [](Studio& s, const Json&) { return s.undo(); })},
        {"POST", "/api/redo", {}, command(c, [](Studio& s, const Json&) { return s.redo(); })},
        {"POST", "/api/repeat", {}, command(c, [](Studio& s, const Json&) { return s.repeatLast(); })},
        {"POST", "/api/open-document", {}, openDocument(c), BodyKind::raw, kMaxDocument},
    };
}

// Under a supervisor (supervisor.h): the plug-ins turned off after a crash, and where to mark
// the plug-in running.
void followSupervisor(session::Session& session) {
    const char* off = std::getenv(kDisabledVariable);
    const std::string disabled = off != nullptr ? off : "";
    for (std::size_t at = 0; at < disabled.size();) {
        std::size_t end = std::min(disabled.find(',', at), disabled.size());
        session.disable(disabled.substr(at, end - at));
        at = end + 1;
    }
    if (const char* mark = std::getenv(kCallMarkVariable); mark != nullptr) {
        const int fd = std::atoi(mark);
        session.loader().callObserver = [fd](const host::Plugin* plugin) {
            char name[128] = {};
            if (plugin != nullptr) std::strncpy(name, plugin->name.c_str(), sizeof name - 1);
            ssize_t written = ::pwrite(fd, name, sizeof name, 0);
            (void)written;  // a mark that cannot be written only loses the plug-in's name
        };
    }
}

// Tells the supervisor (when there is one) the port, then the user the addresses, or, after a
// restart, the page why the studio started again.
void announce(Studio& studio, const Addresses& addresses, int port, const std::string& token, std::ostream& out) {
    if (const char* pipe = std::getenv(kPortPipeVariable); pipe != nullptr) {
        const std::string text = std::to_string(port);
        ssize_t written = ::write(std::atoi(pipe), text.data(), text.size());
        (void)written;
        ::close(std::atoi(pipe));
        ::unsetenv(kPortPipeVariable);
    }
    if (const char* restarted = std::getenv(kRestartVariable); restarted != nullptr) {
        const char* off = std::getenv(kDisabledVariable);
        const std::string disabled = off != nullptr ? off : "";
        studio.alert(std::string("The studio started again after ") + restarted +
                     ": the drawing is as it was after the last finished command" +
                     (disabled.empty() ? "." : "; " + disabled + " is turned off until the studio is started anew."));
        return;
    }
    out << "kelvo studio: " << addresses.shown.front() << "/?token=" << token << "  (Ctrl-C stops)\n";
    for (std::size_t i = 1; i < addresses.shown.size(); ++i) out << "kelvo studio: also " << addresses.shown[i] << "/?token=" << token << '\n';
    out.flush();
}

// The studio's set-up from the command line; nullopt (with the reason said) when it is refused.
std::optional<uint64_t> setUp(session::Session& session, const ServeOptions& options, std::ostream& err) {
    followSupervisor(session);
    session.startAll();
    try {
        session.setUp(options.setup);
    } catch (const std::exception& failure) {
        err << "kelvo: " << failure.what() << '\n';
        return std::nullopt;
    }
    // The session's seed is always known, so that the page can show it and a run can be repeated.
    const uint64_t seed = options.setup.seed ? *options.setup.seed : (uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    session.host().seed(seed);
    return seed;
}

// Until the signal: the server on a thread of its own, the watch for closed pages on another, and
// the plug-in jobs on this one.
// `opening`, when given, runs as the first job, with what stops the studio.
void runUntilStopped(http::Server& server, JobQueue& queue, Context& c, SignalWatch& signals,
                     const std::function<void(const std::function<void()>&)>& opening) {
    std::atomic<bool> running = true;
    std::mutex sleeping;
    std::condition_variable wake;
    auto stopWatching = [&] {
        std::lock_guard lock(sleeping);
        running = false;
        wake.notify_all();
    };
    auto stopAll = [&] {
        stopWatching();
        c.children.stop();
        queue.stop();
        server.stop();
    };
    signals.start(stopAll);
    std::thread listener([&] { server.run(); });
    if (opening) queue.post([&] { opening(stopAll); });
    // A page that stopped answering while its dialog is open has gone: its dialog is cancelled.
    std::thread watcher([&] {
        for (;;) {
            {
                std::unique_lock lock(sleeping);
                if (wake.wait_for(lock, 500ms, [&] { return !running; })) return;
            }
            queue.post([&] {
                c.studio.keepRecovery();
                if (!c.studio.dialogOpen() || c.studio.owner().empty()) return;  // no page has come yet
                std::lock_guard lock(c.seenMutex);
                auto seen = c.lastSeen.find(c.studio.owner());
                if (seen == c.lastSeen.end() || std::chrono::steady_clock::now() - seen->second > kPageGone)
                    c.studio.leave(c.studio.owner());
            });
        }
    });
    queue.runUntil([] { return false; });
    stopWatching();
    server.stop();
    listener.join();
    watcher.join();
    c.background.wait();  // their answers go nowhere now, but must not outlive the server
}

}  // namespace

std::filesystem::path findWebFolder(const std::filesystem::path& programDir) {
    std::vector<std::filesystem::path> candidates;
    if (const char* folder = std::getenv("KELVO_WEB_DIR"); folder != nullptr && *folder != '\0')
        candidates.emplace_back(folder);
    candidates.push_back(programDir / "web");
    candidates.push_back(programDir.parent_path() / "share" / "kelvo" / "web");
    for (const auto& folder : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / "index.html", error)) return folder;
    }
    return {};
}

int serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path web = findWebFolder(options.programDir);
    if (web.empty()) {
        err << "kelvo: studio: the page's files (web/index.html) are not beside the program\n";
        return 2;
    }
    try {
        addressesOf(options.address, options.port);
    } catch (const std::exception& failure) {
        err << "kelvo: studio: --host: " << failure.what() << '\n';
        return 2;
    }
    SignalWatch signals;  // before any thread starts, so that every thread leaves the signals to it
    toolkit::HeadlessDriver startup(out, err);
    session::Session session(options.programDir, startup, err);
    const std::optional<uint64_t> seed = setUp(session, options, err);
    if (!seed) return 2;
    removeDeadScratch();
    struct Scratch {
        fs::path folder = makeScratch();
        ~Scratch() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } scratch;
    host::FilterRecord* openFilter = nullptr;
    if (!options.open.empty() && (openFilter = session.filter(options.open)) == nullptr) return 2;
    JobQueue queue;
    Studio studio(session, queue);
    studio.setStartFile(options.setup.input);
    studio.setSeedShown(*seed);

    std::optional<Guard> guard;
    Background background;
    Children children;
    Context context{studio, queue, background, children, web, scratch.folder, {}, {}};
    Router router(studioRoutes(context), [&guard](const http::Request& request) { return guard->check(request); });
    http::Server server(http::Limits{}, router);
    int port = 0;
    try {
        port = server.listen(options.address, options.port);
    } catch (const std::exception& failure) {
        err << "kelvo: studio: " << failure.what() << '\n';
        return 2;
    }
    const Addresses addresses = addressesOf(options.address, port);
    const char* given = std::getenv(kTokenVariable);
    guard.emplace(given != nullptr && std::strlen(given) == 32 ? std::string(given) : Guard::newToken(), addresses.hosts, port);
    if (!addresses.loopbackOnly)
        err << "kelvo: warning: studio: listening on " << options.address
            << ", reachable from other machines; anyone with the address and token can use it\n";
    announce(studio, addresses, port, guard->token(), out);
    // Started with a filter open: its dialog waits for the first page; with a result file the
    // studio stops after the command, having written the document on OK.
    std::function<void(const std::function<void()>&)> opening;
    if (openFilter != nullptr)
        opening = [&, name = openFilter->name](const std::function<void()>& stop) {
            const bool confirmed = studio.runCommand("", name, std::promise<Json>());
            if (options.result.empty()) return;
            if (confirmed) {
                try {
                    io::writeDocument(session.document(), options.result, 72, options.setup.input);
                } catch (const std::exception& failure) {
                    err << "kelvo: " << failure.what() << '\n';
                }
            }
            queue.post(stop);  // the jobs the page waits for (its state after OK) run first
        };
    runUntilStopped(server, queue, context, signals, opening);
    studio.endCleanly();
    err << "kelvo: studio stopped\n";
    return 0;
}

}  // namespace kelvo::studio
