// The studio's requests as a table: each route a method, a path, the schema its JSON body must
// fit and a handler. The router refuses what does not fit before any handler sees it: an unknown
// path (404), another method (405), a body too large (413), a body that is not JSON, nests too
// deep or breaks its schema (400 with the reason). Every refusal is JSON: {"error": reason}.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "studio/http_server.h"

namespace kelvo::studio {

using Json = nlohmann::json;

// One field of a JSON body. Build them with the functions of `field` below.
struct Field {
    enum class Type { flag, integer, number, text, choice, numbers, scalar };
    std::string name;
    Type type = Type::text;
    bool required = false;
    double min = 0, max = 0;  // integer, number, and each of numbers
    std::size_t size = 0;     // text and scalar: the longest; numbers: how many
    std::vector<std::string> choices = {};

    // The same field, which the body must have.
    Field needed() const {
        Field copy = *this;
        copy.required = true;
        return copy;
    }
};

namespace field {
Field flag(std::string name);
Field integer(std::string name, int64_t min, int64_t max);
Field number(std::string name, double min, double max);
Field text(std::string name, std::size_t longest = 256);
Field choice(std::string name, std::vector<std::string> choices);
// A fixed number of finite numbers within ±limit: a point [x, y], a rectangle, a matrix.
Field numbers(std::string name, std::size_t count, double limit = 1e7);
// Text, a number or true/false (a dialog item's value).
Field scalar(std::string name, std::size_t longest = 4096);
}  // namespace field

// The fields a body may have; any other is refused. Every body may name the page ("client").
using Schema = std::vector<Field>;

constexpr std::size_t kJsonBodyLimit = 1 << 20;
constexpr int kJsonDepthLimit = 16;

// `text` as a body of `schema`: the object, or (in `reason`) why it is refused. An empty text is
// the empty object. Nesting is measured before parsing, so no depth reaches the parser.
std::optional<Json> parseBody(std::string_view text, const Schema& schema, std::string* reason);
// Whether `text` nests arrays and objects deeper than `limit` (strings are skipped).
bool nestsDeeper(std::string_view text, int limit);
// `text` cut to `longest` characters (with "…"), for echoing a value in a message.
std::string cut(std::string_view text, std::size_t longest = 40);

// Answers, with the headers every answer of the studio carries.
http::Response answer(int status, std::string contentType, std::string body);
http::Response jsonAnswer(const Json& json, int status = 200);
http::Response errorAnswer(int status, std::string_view reason);

// A request that fits its route: the request and its body (null when the route reads none).
struct Call {
    http::Request request;
    Json body;
    std::string client() const;  // the page that sent it ("" when none said)
};

enum class BodyKind { none, json, raw };

struct Route {
    std::string method;  // "GET" or "POST"
    std::string path;    // exact; "/*" is any file name directly under the root
    Schema schema;       // for a JSON body
    std::function<void(Call, http::Reply)> handle;
    BodyKind body = BodyKind::json;
    std::size_t bodyLimit = kJsonBodyLimit;
};

class Router : public http::RequestHandler {
public:
    // `gate` sees every request's head first and may refuse it (token, host, origin).
    using Gate = std::function<std::optional<http::Response>(const http::Request&)>;
    Router(std::vector<Route> routes, Gate gate);

    std::optional<http::Response> admit(const http::Request& head, std::size_t* bodyLimit) override;
    void handle(http::Request request, http::Reply reply) override;
    http::Response refusal(int status, const std::string& reason) override;

private:
    // The route for the path and method, or the refusal (404, 405).
    const Route* find(const http::Request& request, std::optional<http::Response>* refusal) const;

    std::vector<Route> routes_;
    Gate gate_;
};

}  // namespace kelvo::studio
