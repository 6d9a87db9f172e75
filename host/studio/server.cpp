#include "studio/server.h"

#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "io/io.h"
#include "studio/studio.h"
#include "studio/supervisor.h"

namespace kelvo::studio {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxBody = 64 << 20;  // a document opened from the page; actions are tiny
constexpr auto kAnswerTimeout = 120s;       // the longest a request waits for the plug-in thread
constexpr auto kPageGone = 5s;              // a page silent this long has been closed
const char* const kCookie = "kelvo-token";

std::string newToken() {
    std::random_device device;
    std::ostringstream text;
    for (int i = 0; i < 4; ++i) text << std::hex << std::setw(8) << std::setfill('0') << device();
    return text.str();
}

bool sameText(const std::string& a, const std::string& b) {  // in time independent of where they differ
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string cookieValue(const httplib::Request& request, const std::string& name) {
    std::string cookies = request.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < cookies.size()) {
        std::size_t end = cookies.find(';', at);
        if (end == std::string::npos) end = cookies.size();
        std::string pair = cookies.substr(at, end - at);
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

void answerJson(httplib::Response& response, const Json& json, int status = 200) {
    response.status = status;
    response.set_content(json.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void answerError(httplib::Response& response, int status, const std::string& message) {
    answerJson(response, Json{{"error", message}}, status);
}

std::string readFile(const std::filesystem::path& path) {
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

// Runs this program once for each variation, two at a time (one a core); their exit statuses.
std::vector<int> runChildren(const std::vector<Studio::Variation>& sheet) {
    static std::mutex oneSheetAtATime;  // the children are waited for by any pid
    std::lock_guard lock(oneSheetAtATime);
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::vector<int> statuses(sheet.size(), -1);
    if (error) return statuses;
    constexpr std::size_t kAtOnce = 2;
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    while (next < sheet.size() || !running.empty()) {
        while (next < sheet.size() && running.size() < kAtOnce) {
            std::vector<std::string> words = {self.string()};
            words.insert(words.end(), sheet[next].arguments.begin(), sheet[next].arguments.end());
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) running[pid] = next;
            posix_spawn_file_actions_destroy(&files);
            ++next;
        }
        if (running.empty()) break;
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        auto found = running.find(done);
        if (found == running.end()) continue;
        statuses[found->second] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        running.erase(found);
    }
    return statuses;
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
    const std::filesystem::path web = findWebFolder(options.programDir);
    if (web.empty()) {
        err << "kelvo: studio: the page's files (web/index.html) are not beside the program\n";
        return 2;
    }
    SignalWatch signals;  // before any thread starts, so that every thread leaves the signals to it

    toolkit::HeadlessDriver startup(out, err);
    session::Session session(options.programDir, startup, err);
    // Under a supervisor (supervisor.h): the plug-ins turned off after a crash, and where to mark
    // the plug-in running.
    std::string disabled = std::getenv(kDisabledVariable) != nullptr ? std::getenv(kDisabledVariable) : "";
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
    session.startAll();
    try {
        session.setUp(options.setup);
    } catch (const std::exception& failure) {
        err << "kelvo: " << failure.what() << '\n';
        return 2;
    }
    // The session's seed is always known, so that the page can show it and a run can be repeated.
    const uint64_t seed = options.setup.seed ? *options.setup.seed : (uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    session.host().seed(seed);
    // A folder of the run's own for the variations' documents, removed when the studio stops.
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("kelvo-studio-" + newToken().substr(0, 12));
    std::filesystem::create_directory(scratch);
    struct RemoveScratch {
        std::filesystem::path folder;
        ~RemoveScratch() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removeScratch{scratch};
    JobQueue queue;
    Studio studio(session, queue);
    studio.setStartFile(options.setup.input);
    studio.setSeedShown(seed);

    httplib::Server server;
    const char* given = std::getenv(kTokenVariable);
    const std::string token = given != nullptr && std::strlen(given) == 32 ? std::string(given) : newToken();
    int port = 0;
    if (options.port != 0) {
        port = server.bind_to_port(options.address, options.port) ? options.port : -1;
    } else {
        port = server.bind_to_any_port(options.address);
    }
    if (port <= 0) {
        err << "kelvo: studio: cannot listen on " << options.address << ":" << options.port << '\n';
        return 2;
    }
    const bool loopback = options.address == "127.0.0.1" || options.address == "localhost" || options.address == "::1";
    if (!loopback)
        err << "kelvo: warning: studio: listening on " << options.address
            << ", reachable from other machines; anyone with the address and token can use it\n";
    const std::string portText = std::to_string(port);
    std::vector<std::string> hosts = {"127.0.0.1:" + portText, "localhost:" + portText, "[::1]:" + portText};
    if (!loopback) hosts.push_back(options.address + ":" + portText);

    // When each page was last heard from.
    std::mutex seenMutex;
    std::map<std::string, std::chrono::steady_clock::time_point> lastSeen;
    auto clientOf = [&](const httplib::Request& request, const Json& body) {
        std::string client = body.is_object() ? body.value("client", std::string()) : std::string();
        if (client.empty()) client = request.get_param_value("client");
        if (client.size() > 64) client.resize(64);
        std::lock_guard lock(seenMutex);
        lastSeen[client] = std::chrono::steady_clock::now();
        return client;
    };
    auto call = [&](auto work) -> std::optional<Json> {
        return queue.call<Json>(std::function<Json()>(std::move(work)), kAnswerTimeout);
    };
    // Answers with what `work` gives on the plug-in thread, or 503 when it cannot run in time.
    auto answerWith = [&](httplib::Response& response, auto work) {
        auto answer = call(std::move(work));
        if (!answer) return answerError(response, 503, "busy");
        answerJson(response, *answer);
    };
    auto bodyOf = [](const httplib::Request& request) {
        Json body = Json::parse(request.body, nullptr, false);
        return body.is_object() ? body : Json::object();
    };

    server.set_payload_max_length(kMaxBody);
    server.set_tcp_nodelay(true);  // an answer goes out whole at once: no waiting on the peer's ACK
    server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
        using Handled = httplib::Server::HandlerResponse;
        // Answers go over the loopback uncompressed: compressing a redrawn document costs far
        // more time than sending it (the library would otherwise pick its slowest encoder).
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        const std::string host = request.get_header_value("Host");
        if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) {
            response.status = 403;
            response.set_content("This studio answers only to its own address.\n", "text/plain");
            return Handled::Handled;
        }
        const std::string origin = request.get_header_value("Origin");
        if (!origin.empty() && origin != "null" && origin != "http://" + host) {
            response.status = 403;
            response.set_content("Requests from other sites are refused.\n", "text/plain");
            return Handled::Handled;
        }
        if (request.path == "/" && sameText(request.get_param_value("token"), token)) {
            // The address with the token: keep the token in a cookie and show a clean address.
            response.set_header("Set-Cookie",
                                std::string(kCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
            response.set_redirect("/", 303);
            return Handled::Handled;
        }
        if (!sameText(cookieValue(request, kCookie), token)) {
            response.status = 403;
            response.set_content("Open the studio with the address kelvo studio printed (it holds the run's token).\n",
                                 "text/plain");
            return Handled::Handled;
        }
        return Handled::Unhandled;
    });

    const std::map<std::string, std::string> files = {
        {"/", "index.html"}, {"/studio.js", "studio.js"}, {"/studio.css", "studio.css"}};
    for (const auto& [route, file] : files) {
        server.Get(route, [&, file = file](const httplib::Request&, httplib::Response& response) {
            std::string type = file.ends_with(".js") ? "text/javascript" : file.ends_with(".css") ? "text/css" : "text/html";
            response.set_header("Content-Security-Policy",
                                "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
                                "frame-ancestors 'none'");
            response.set_content(readFile(web / file), type + "; charset=utf-8");
        });
    }

    server.Get("/api/state", [&](const httplib::Request& request, httplib::Response& response) {
        std::string client = clientOf(request, Json());
        if (!call([&] { studio.claim(client); return Json(); })) return answerError(response, 503, "busy");
        auto state = call([&] { return studio.state(); });
        if (!state) return answerError(response, 503, "busy");
        answerJson(response, *state);
    });
    server.Post("/api/heartbeat", [&](const httplib::Request& request, httplib::Response& response) {
        clientOf(request, bodyOf(request));
        response.status = 204;
    });
    server.Post("/api/leave", [&](const httplib::Request& request, httplib::Response& response) {
        std::string client = clientOf(request, bodyOf(request));
        queue.post([&studio, client] { studio.leave(client); });
        response.status = 204;
    });
    server.Post("/api/open", [&](const httplib::Request& request, httplib::Response& response) {
        Json body = bodyOf(request);
        std::string client = clientOf(request, body);
        std::string filter = body.value("filter", std::string());
        std::promise<Json> shown;
        std::future<Json> answer = shown.get_future();
        queue.post([&studio, client, filter, shown = std::make_shared<std::promise<Json>>(std::move(shown))]() mutable {
            studio.runCommand(client, filter, std::move(*shown));
        });
        if (answer.wait_for(kAnswerTimeout) != std::future_status::ready) return answerError(response, 503, "busy");
        try {
            answerJson(response, answer.get());
        } catch (const std::future_error&) {
            answerError(response, 503, "stopping");
        }
    });
    server.Post("/api/action", [&](const httplib::Request& request, httplib::Response& response) {
        Json body = bodyOf(request);
        std::string client = clientOf(request, body);
        auto answer = call([&] { return studio.act(client, body); });
        if (!answer) return answerError(response, 503, "busy");
        if (answer->value("ended", false)) {
            // The command finishes (Go after OK, the undo of the previews after Cancel) before
            // the next job runs: the state then shows its result.
            auto state = call([&] { return studio.state(); });
            if (state) (*answer)["state"] = std::move(*state);
        }
        answerJson(response, *answer);
    });
    server.Post("/api/about", [&](const httplib::Request& request, httplib::Response& response) {
        Json body = bodyOf(request);
        clientOf(request, body);
        std::string filter = body.value("filter", std::string());
        answerWith(response, [&] { return studio.about(filter); });
    });
    // The studio's own commands: a JSON body in, the state (or the document) out.
    const std::map<std::string, Json (Studio::*)(const Json&)> commands = {
        {"/api/view", &Studio::setView},   {"/api/select", &Studio::select}, {"/api/new", &Studio::newDocument},
        {"/api/style", &Studio::setStyle}, {"/api/seed", &Studio::setSeed},     {"/api/layer", &Studio::setLayer},
        {"/api/fit-page", &Studio::fitPageToArt}, {"/api/draw", &Studio::draw},
        {"/api/transform", &Studio::transform}, {"/api/edit", &Studio::edit},   {"/api/align", &Studio::align},
        {"/api/place", &Studio::place},           {"/api/eyedropper", &Studio::eyedropper},
        {"/api/save-as", &Studio::saveAs}};
    for (const auto& [route, command] : commands) {
        server.Post(route, [&, command = command](const httplib::Request& request, httplib::Response& response) {
            Json body = bodyOf(request);
            clientOf(request, body);
            answerWith(response, [&] { return (studio.*command)(body); });
        });
    }
    // And those that take nothing.
    const std::map<std::string, Json (Studio::*)()> steps = {{"/api/save", &Studio::save},
                                                             {"/api/undo", &Studio::undo},
                                                             {"/api/redo", &Studio::redo},
                                                             {"/api/repeat", &Studio::repeatLast}};
    for (const auto& [route, step] : steps) {
        server.Post(route, [&, step = step](const httplib::Request&, httplib::Response& response) {
            answerWith(response, [&] { return (studio.*step)(); });
        });
    }
    server.Get("/api/command-line", [&](const httplib::Request&, httplib::Response& response) {
        answerWith(response, [&] { return studio.lastCommandLine(); });
    });
    // Variations: drawn by child runs of this program, two at a time, off the user's document.
    server.Post("/api/variations", [&](const httplib::Request& request, httplib::Response& response) {
        Json body = bodyOf(request);
        clientOf(request, body);
        const int count = std::clamp(body.value("count", 12), 1, 48);
        const bool tumble = body.value("mode", std::string("seeds")) == "tumbles";
        std::string refusal;
        auto sheet = queue.call<std::vector<Studio::Variation>>(
            std::function<std::vector<Studio::Variation>()>([&] {
                try {
                    return studio.variations(count, tumble, scratch, &refusal);
                } catch (const std::exception& failure) {
                    refusal = failure.what();
                    return std::vector<Studio::Variation>{};
                }
            }),
            kAnswerTimeout);
        if (!sheet) return answerError(response, 503, "busy");
        if (!refusal.empty()) return answerJson(response, Json{{"refused", refusal}});
        Json drawn = Json::array();
        std::vector<int> statuses = runChildren(*sheet);
        for (std::size_t i = 0; i < sheet->size(); ++i) {
            const Studio::Variation& variation = (*sheet)[i];
            Json entry = {{"seed", std::to_string(variation.seed)}, {"tumbles", tumble ? static_cast<int>(i) + 1 : 0}};
            if (statuses[i] == 0) entry["svg"] = readFile(variation.output);
            else entry["failed"] = statuses[i];
            std::error_code ignored;
            std::filesystem::remove(variation.output, ignored);
            drawn.push_back(std::move(entry));
        }
        answerJson(response, Json{{"variations", std::move(drawn)}});
    });
    server.Post("/api/adopt", [&](const httplib::Request& request, httplib::Response& response) {
        Json body = bodyOf(request);
        std::string client = clientOf(request, body);
        uint64_t seed = 0;
        const std::string seedText = body.value("seed", std::string());
        auto [end, error] = std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
        if (seedText.empty() || error != std::errc() || end != seedText.data() + seedText.size())
            return answerError(response, 400, "a variation is chosen by its seed");
        const int tumbles = body.value("tumbles", 0);
        std::string filter;
        std::vector<toolkit::Action> replay;
        auto adopted = queue.call<bool>(
            std::function<bool()>([&] { return studio.adoptVariation(seed, tumbles, &filter, &replay); }), kAnswerTimeout);
        if (!adopted) return answerError(response, 503, "busy");
        if (!*adopted) return answerJson(response, Json{{"refused", "Variations need an open dialog."}});
        std::promise<Json> shown;
        std::future<Json> answer = shown.get_future();
        queue.post([&studio, client, filter, replay, shown = std::make_shared<std::promise<Json>>(std::move(shown))]() mutable {
            studio.replayCommand(client, filter, std::move(replay), std::move(*shown));
        });
        if (answer.wait_for(kAnswerTimeout) != std::future_status::ready) return answerError(response, 503, "busy");
        try {
            answerJson(response, answer.get());
        } catch (const std::future_error&) {
            answerError(response, 503, "stopping");
        }
    });

    // A drawing from the user's disk: the body is the SVG text; the name is for messages only.
    server.Post("/api/open-document", [&](const httplib::Request& request, httplib::Response& response) {
        std::string name = std::filesystem::path(request.get_param_value("name")).filename().string();
        answerWith(response, [&] { return studio.openDocument(request.body, name); });
    });
    server.Get("/api/export", [&](const httplib::Request& request, httplib::Response& response) {
        std::string format = request.get_param_value("format");
        double dpi = 72;
        if (request.has_param("dpi")) {
            try {
                dpi = std::stod(request.get_param_value("dpi"));
            } catch (const std::exception&) {
                return answerError(response, 400, "the resolution is not a number");
            }
        }
        std::string failure, name;
        auto bytes = queue.call<std::string>(
            std::function<std::string()>([&]() -> std::string {
                try {
                    name = studio.downloadName(format);
                    return studio.exportDocument(format, dpi);
                } catch (const std::exception& error) {
                    failure = error.what();
                    return {};
                }
            }),
            kAnswerTimeout);
        if (!bytes) return answerError(response, 503, "busy");
        if (!failure.empty()) return answerError(response, 400, failure);
        static const std::map<std::string, std::string> types = {{"svg", "image/svg+xml"},
                                                                 {"json", "application/json"},
                                                                 {"pdf", "application/pdf"},
                                                                 {"png", "image/png"}};
        response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        response.set_content(std::move(*bytes), types.at(format));
    });

    if (const char* pipe = std::getenv(kPortPipeVariable); pipe != nullptr) {
        const std::string text = std::to_string(port);
        ssize_t written = ::write(std::atoi(pipe), text.data(), text.size());
        (void)written;
        ::close(std::atoi(pipe));
        ::unsetenv(kPortPipeVariable);
    }
    const char* restarted = std::getenv(kRestartVariable);
    if (restarted != nullptr) {
        studio.alert(std::string("The studio started again after ") + restarted +
                     ": the drawing is as it was after the last finished command" +
                     (disabled.empty() ? "." : "; " + disabled + " is turned off until the studio is started anew."));
    } else {
        out << "kelvo studio: http://" << (loopback && options.address == "::1" ? "[::1]" : options.address) << ":" << port
            << "/?token=" << token << "  (Ctrl-C stops)" << std::endl;
    }

    std::atomic<bool> running = true;
    signals.start([&] {
        running = false;
        queue.stop();
        server.stop();
    });
    std::thread listener([&] { server.listen_after_bind(); });
    // A page that stopped answering while its dialog is open has gone: its dialog is cancelled.
    std::thread watcher([&] {
        while (running) {
            std::this_thread::sleep_for(500ms);
            queue.post([&] {
                studio.keepRecovery();
                if (!studio.dialogOpen()) return;
                std::lock_guard lock(seenMutex);
                auto seen = lastSeen.find(studio.owner());
                if (seen == lastSeen.end() || std::chrono::steady_clock::now() - seen->second > kPageGone)
                    studio.leave(studio.owner());
            });
        }
    });

    queue.runUntil([] { return false; });
    running = false;
    server.stop();
    listener.join();
    watcher.join();
    studio.endCleanly();
    err << "kelvo: studio stopped\n";
    return 0;
}

}  // namespace kelvo::studio
