/*
 * Serves HTTP/1.1 with Boost.Beast on one io_context, running connection work on the thread that
 * calls run. Server::Impl owns the acceptor and the list of live connections, and accept starts a
 * Connection per socket once makeRoom allows it. Each Connection reads a head, asks the
 * RequestHandler to admit it and set a body limit, reads the body, and passes the request to
 * handle with a Reply. It then writes the answer, with a deadline from Limits for each stage.
 * Reply posts its answer back to the io thread; a serial number and the answer timer let only the
 * first answer to a request be written, a 503 when none comes in time.
 */
#include "studio/http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <limits>
#include <list>
#include <stdexcept>

namespace kelvo::studio::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace wire = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// ASCII letters compare without case; strings of different length never match.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A fault in the request's syntax (not a connection that ended or ran out of time).
bool parseError(const beast::error_code& error) {
    // Beast's HTTP errors share one category. It also holds end_of_stream and partial_message (the
    // peer went away) and the limit errors, so callers test the limits first.
    return error.category() == make_error_code(wire::error::bad_target).category() && error != wire::error::end_of_stream &&
           error != wire::error::partial_message;
}

// '+' becomes a space and a valid %XX its byte; anything else, a malformed escape such as %zz
// included, is copied. "a%2Fb+c" gives "a/b c".
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The query's value for `name`, when the target has it.
std::optional<std::string> queryValue(const std::string& target, std::string_view name) {
    const std::size_t question = target.find('?');
    if (question == std::string::npos) return std::nullopt;
    std::string_view query = std::string_view(target).substr(question + 1);
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        std::string_view pair = query.substr(0, end);
        const std::size_t equals = std::min(pair.find('='), pair.size());
        if (decoded(pair.substr(0, equals)) == name) return decoded(pair.substr(std::min(equals + 1, pair.size())));
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return std::nullopt;
}

}  // namespace

// The first field whose name matches without case wins. An absent header reads as empty, which
// hasHeader tells apart.
std::string Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

bool Request::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& field) { return sameName(field.first, name); });
}

std::string Request::param(std::string_view name) const { return queryValue(target, name).value_or(""); }

bool Request::hasParam(std::string_view name) const { return queryValue(target, name).has_value(); }

struct Server::Impl {
    Impl(Limits limits, RequestHandler& handler) : limits(limits), handler(handler) {}
    void accept();
    // Keeps the connections under the limit: the oldest one still waiting for or sending a
    // request's head goes. False when none can go.
    bool makeRoom();

    Limits limits;
    RequestHandler& handler;
    std::list<Connection*> live;  // before `io`: connections leave it as `io` ends them
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer pause{io};
};

// Each asynchronous step captures shared_from_this, so a Connection lives while an operation, a
// timer wait or a Reply holds it. It removes itself from live when the last reference goes.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum class Phase { idle, head, body, handling, writing, closing };

    Connection(Server::Impl& server, tcp::socket socket)
        : server_(server), limits_(server.limits), stream_(std::move(socket)), buffer_(64 * 1024), answerTimer_(server.io) {
        where_ = server_.live.insert(server_.live.end(), this);
    }
    ~Connection() { server_.live.erase(where_); }

    void start() { awaitRequest(); }
    // The answer to request `serial`, unless that one was answered already.
    void deliver(unsigned serial, Response response) {
        // A different serial, or a phase other than handling, means this request was already
        // answered by the timer or the Reply, or the connection moved on; the late answer is
        // dropped.
        if (serial != serial_ || phase_ != Phase::handling) return;
        answerTimer_.cancel();
        write(std::move(response));
    }
    void refuseLate(unsigned serial, int status, const std::string& reason) {
        deliver(serial, server_.handler.refusal(status, reason));
    }
    // Only connections waiting for or reading a head can be evicted, so a request being read,
    // handled or answered is never cut off.
    bool evictable() const { return !dropped_ && (phase_ == Phase::idle || phase_ == Phase::head); }
    bool dropped() const { return dropped_; }
    Clock::time_point since() const { return since_; }
    // Closing the socket makes pending reads and writes fail, and their handlers then release the
    // connection. Until then it stays in live, but makeRoom no longer counts it.
    void drop() {
        dropped_ = true;
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }
    asio::io_context& io() { return server_.io; }

private:
    void enter(Phase phase) {
        phase_ = phase;
        since_ = Clock::now();
    }

    void awaitRequest() {
        enter(Phase::idle);
        // A Beast parser handles one message, so each request gets a fresh one.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits_.headerBytes));
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());  // the route's limit, once the head is read
        // Bytes of a pipelined request already in the buffer go straight to the head, so the idle
        // deadline applies only to an empty buffer.
        if (buffer_.size() > 0) return readHead();
        stream_.expires_after(limits_.idle);
        // Waiting for the first bytes separately gives an idle connection limits_.idle, while
        // headerTime starts only once something arrives.
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code error, std::size_t read) {
            if (error) return self->drop();
            self->buffer_.commit(read);
            self->readHead();
        });
    }

    void readHead() {
        enter(Phase::head);
        stream_.expires_after(limits_.headerTime);
        wire::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHead(error); });
    }

    void onHead(beast::error_code error) {
        // buffer_overflow arises when the head outgrows buffer_, whose 64 KiB given at
        // construction is its maximum.
        if (error == wire::error::header_limit || error == wire::error::buffer_overflow)
            return refuse(431, "the request's header is too large");
        if (error && parseError(error)) return refuse(400, "not an HTTP request (" + error.message() + ")");
        if (error) return drop();  // gone, or out of time
        const auto& head = parser_->get();
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > limits_.headerCount)
            return refuse(431, "the request has too many headers");
        request_ = Request{};
        request_.method = std::string(head.method_string());
        request_.target = std::string(head.target());
        request_.path = request_.target.substr(0, request_.target.find('?'));
        for (const auto& field : head) request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        std::size_t bodyLimit = 0;
        // admit sees the head before any body is read, so a refusal or the route's body limit
        // comes first. A refusal with body bytes still unread closes the connection, since those
        // bytes would otherwise be parsed as the next request.
        if (std::optional<Response> refusal = server_.handler.admit(request_, &bodyLimit)) {
            refusal->close = refusal->close || !parser_->is_done();
            keepAlive_ = head.keep_alive();
            return write(std::move(*refusal));
        }
        if (parser_->is_done()) return dispatch();
        // A declared Content-Length over the limit is refused without reading. A chunked body is
        // caught by body_limit while reading instead.
        if (parser_->content_length() && *parser_->content_length() > bodyLimit) return refuse(413, tooLarge(bodyLimit));
        bodyLimit_ = bodyLimit;
        parser_->body_limit(bodyLimit);
        // The client holds back its body until the 100 Continue interim answer arrives.
        if (sameName(request_.header("Expect"), "100-continue")) return sendContinue();
        readBody();
    }

    static std::string tooLarge(std::size_t limit) {
        // The limit is shown in whole KiB: 1048576 gives "1024 KiB", and anything under 1024 shows
        // as 0.
        return "the request's body is larger than " + std::to_string(limit >> 10) + " KiB";
    }

    void sendContinue() {
        auto interim = std::make_shared<wire::response<wire::empty_body>>(wire::status::continue_, 11);
        stream_.expires_after(limits_.writeTime);
        wire::async_write(stream_, *interim, [self = shared_from_this(), interim](beast::error_code error, std::size_t) {
            if (error) return self->drop();
            self->readBody();
        });
    }

    void readBody() {
        enter(Phase::body);
        stream_.expires_after(limits_.bodyTime);
        wire::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error == wire::error::body_limit) return self->refuse(413, tooLarge(self->bodyLimit_));
            if (error && parseError(error)) return self->refuse(400, "the request's body is malformed (" + error.message() + ")");
            if (error) return self->drop();
            self->request_.body = std::move(self->parser_->get().body());
            self->dispatch();
        });
    }

    void dispatch() {
        enter(Phase::handling);
        // No stream deadline applies while the handler works; answerTimer_ bounds the wait
        // instead, and deliver cancels it.
        stream_.expires_never();
        keepAlive_ = parser_->get().keep_alive();
        // Each request gets a new serial, so answers and timer firings meant for earlier ones are
        // ignored.
        const unsigned serial = ++serial_;
        answerTimer_.expires_after(limits_.answerTime);
        answerTimer_.async_wait([self = shared_from_this(), serial](beast::error_code error) {
            if (!error) self->refuseLate(serial, 503, "the studio is busy: no answer in time");
        });
        // The Slot holds the connection, so it stays alive until the handler's last Reply copy is
        // gone.
        Reply reply(std::make_shared<Reply::Slot>(shared_from_this(), serial));
        try {
            server_.handler.handle(std::move(request_), reply);
        } catch (const std::exception& failure) {
            // A throw becomes a 500 through the same Reply; if the handler had already answered,
            // the sent flag stops this second one.
            reply(server_.handler.refusal(500, std::string("the studio failed: ") + failure.what()));
        }
    }

    void refuse(int status, const std::string& reason) {
        // Refusals from reading always close the connection, as where the next request would begin
        // in the stream is unknown.
        keepAlive_ = false;
        Response response = server_.handler.refusal(status, reason);
        response.close = true;
        write(std::move(response));
    }

    void write(Response answer) {
        enter(Phase::writing);
        // response_ is a member so that it outlives async_write; it is cleared of the previous
        // answer first.
        response_ = {};
        response_.version(11);
        response_.result(static_cast<unsigned>(answer.status));
        if (!answer.contentType.empty()) response_.set(wire::field::content_type, answer.contentType);
        // insert keeps repeated names, such as several Set-Cookie fields.
        for (auto& [name, value] : answer.headers) response_.insert(name, value);
        response_.body() = std::move(answer.body);
        keepAlive_ = keepAlive_ && !answer.close;
        response_.keep_alive(keepAlive_);
        response_.prepare_payload();
        stream_.expires_after(limits_.writeTime);
        wire::async_write(stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->drop();
            if (!self->keepAlive_) return self->linger();
            self->awaitRequest();
        });
    }

    // Ends the connection after an answer: the sending side first, then what the client still
    // sends is read and dropped for a moment, so that the answer is not lost to a reset.
    void linger() {
        enter(Phase::closing);
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Lingering ends within a second: the deadline makes the read fail, which drops the
        // connection.
        stream_.expires_after(1s);
        discard();
    }
    void discard() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(16 * 1024), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->drop();
            self->discard();
        });
    }

    Server::Impl& server_;
    const Limits& limits_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<wire::request_parser<wire::string_body>> parser_;
    Request request_;
    wire::response<wire::string_body> response_;
    asio::steady_timer answerTimer_;
    std::list<Connection*>::iterator where_;
    Phase phase_ = Phase::idle;
    Clock::time_point since_ = Clock::now();
    unsigned serial_ = 0;
    std::size_t bodyLimit_ = 0;
    bool keepAlive_ = false;
    bool dropped_ = false;
};

// Shared by every copy of one Reply; its destructor runs when the last copy is gone, on whatever
// thread drops it.
struct Reply::Slot {
    Slot(std::shared_ptr<Connection> connection, unsigned serial) : connection(std::move(connection)), serial(serial) {}
    ~Slot() {
        // The connection is let go on its own thread.
        asio::io_context& io = connection->io();
        // exchange makes the Reply call and this destructor race for a single answer: if none was
        // sent, a 503 is posted. Either way the connection is released on the io thread, because
        // its destructor edits live.
        if (!sent.exchange(true))
            asio::post(io, [connection = std::move(connection), serial = serial] {
                connection->refuseLate(serial, 503, "the studio stopped before answering");
            });
        else
            asio::post(io, [connection = std::move(connection)] {});
    }
    std::shared_ptr<Connection> connection;
    unsigned serial;
    std::atomic<bool> sent = false;
};

void Reply::operator()(Response response) const {
    if (slot_->sent.exchange(true)) return;
    // Posted rather than called, so the connection is touched only on the io thread, where deliver
    // checks serial and phase.
    asio::post(slot_->connection->io(), [connection = slot_->connection, serial = slot_->serial, response = std::move(response)]() mutable {
        connection->deliver(serial, std::move(response));
    });
}

void Server::Impl::accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        // Once the acceptor is closed, no further accept is started.
        if (!acceptor.is_open()) return;
        if (error) {
            // Out of descriptors, say: try again in a moment rather than spin.
            pause.expires_after(20ms);
            return pause.async_wait([this](beast::error_code) { accept(); });
        }
        if (makeRoom()) {
            std::make_shared<Connection>(*this, std::move(socket))->start();
        } else {
            beast::error_code ignored;
            socket.close(ignored);
        }
        accept();
    });
}

bool Server::Impl::makeRoom() {
    // Dropped connections stay in live until their handlers finish, so they are left out of the
    // count.
    const auto open = std::count_if(live.begin(), live.end(), [](const Connection* c) { return !c->dropped(); });
    if (static_cast<std::size_t>(open) < limits.connections) return true;
    Connection* oldest = nullptr;
    for (Connection* connection : live)
        if (connection->evictable() && (oldest == nullptr || connection->since() < oldest->since())) oldest = connection;
    if (oldest == nullptr) return false;
    oldest->drop();
    return true;
}

Server::Server(Limits limits, RequestHandler& handler) : impl_(std::make_unique<Impl>(limits, handler)) {}

Server::~Server() = default;

// Returns the bound port, which is the one the system chose when port is 0.
int Server::listen(const std::string& address, int port) {
    auto fail = [&](const std::string& reason) {
        const bool six = address.find(':') != std::string::npos;
        return std::runtime_error("cannot listen on " + (six ? "[" + address + "]" : address) + ":" + std::to_string(port) + ": " + reason);
    };
    beast::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address == "localhost" ? "127.0.0.1" : address, error);
    if (error) throw fail("not an IP address");
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (error) throw fail(error.message());
    acceptor.set_option(asio::socket_base::reuse_address(true), error);  // a restart need not wait out TIME_WAIT
    // On the IPv6 wildcard the socket also takes IPv4 connections, as mapped addresses.
    if (ip.is_v6() && ip.is_unspecified()) acceptor.set_option(asio::ip::v6_only(false), error);
    acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        acceptor.close();
        throw fail(error == asio::error::address_in_use ? "the port is in use" : error.message());
    }
    return acceptor.local_endpoint().port();
}

void Server::run() {
    impl_->accept();
    // Blocks until stop, since the pending accept keeps run from returning on its own.
    impl_->io.run();
}

void Server::stop() { impl_->io.stop(); }

}  // namespace kelvo::studio::http
