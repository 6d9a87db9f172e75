// The studio's HTTP/1.1 server: one thread of asynchronous input and output that reads requests
// within limits and hands each whole request to a RequestHandler, which answers at once or later
// from any thread.
//
// No client can hold it: the head of a request must arrive within a deadline from its first byte,
// its body within another, and past the connection limit the oldest connection still sending its
// head is dropped for a new one. Header bytes and count and the body size (chunked or not) are
// bounded before anything is kept.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::studio::http {

struct Limits {
    std::size_t headerBytes = 16 * 1024;   // the request line and every header together
    std::size_t headerCount = 64;
    std::chrono::milliseconds idle{60'000};         // a kept-alive connection waiting for a request
    std::chrono::milliseconds headerTime{10'000};   // from a request's first byte to the end of its head
    std::chrono::milliseconds bodyTime{60'000};
    std::chrono::milliseconds writeTime{60'000};
    std::chrono::milliseconds answerTime{120'000};  // the handler's answer; then 503
    std::size_t connections = 512;
};

struct Request {
    std::string method;  // as sent: "GET", "POST", …
    std::string target;  // as sent: path and query
    std::string path;    // the target's path, undecoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The header's value ("" when absent); names compare without case.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The query parameter's value, %-decoded ("" when absent).
    std::string param(std::string_view name) const;
    bool hasParam(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  // the connection ends after this answer

    void set(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

class Connection;

// Answers one request, once, from any thread. When the last copy goes unanswered (a job dropped
// at a stop, say) the request gets 503.
class Reply {
public:
    void operator()(Response response) const;
    // The shared state; public for the server's own use.
    struct Slot;
    explicit Reply(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}

private:
    std::shared_ptr<Slot> slot_;
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // After the head (body unread): an answer that refuses the request now, or nothing and the
    // largest body this request may carry.
    virtual std::optional<Response> admit(const Request& head, std::size_t* bodyLimit) = 0;
    // The whole request. Runs on the server's thread: anything slow goes elsewhere.
    virtual void handle(Request request, Reply reply) = 0;
    // The answer to a request refused by the server itself (413, 431, 503, …).
    virtual Response refusal(int status, const std::string& reason) = 0;
};

class Server {
public:
    Server(Limits limits, RequestHandler& handler);
    ~Server();

    // Listens on `address` ("127.0.0.1", "::1", "0.0.0.0", …) at `port` (0: any free one);
    // returns the port. Throws std::runtime_error "cannot listen on ADDRESS:PORT: reason" when
    // the address is not one or the port is taken.
    int listen(const std::string& address, int port);
    // Serves on the calling thread until stop().
    void run();
    // Any thread; every connection is dropped.
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvo::studio::http
