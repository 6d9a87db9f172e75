/*
 * Builds field descriptions, checks JSON bodies against them, makes the studio's answers and
 * routes requests. Routing has two passes: admit runs the gate, then find, and sets the body
 * limit; handle runs find again, parses a JSON body against the route's schema when the route
 * reads one, and passes the Call and the Reply to the route's handler. Every refusal from either
 * pass is an errorAnswer.
 */
#include "studio/routes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvo::studio {

namespace field {

namespace {
// min, max and size mean different things for each type; each builder below fills only those its
// type reads, and the rest stay 0.
Field made(std::string name, Field::Type type, double min = 0, double max = 0, std::size_t size = 0) {
    Field field;
    field.name = std::move(name);
    field.type = type;
    field.min = min;
    field.max = max;
    field.size = size;
    return field;
}
}  // namespace

Field flag(std::string name) { return made(std::move(name), Field::Type::flag); }
Field integer(std::string name, int64_t min, int64_t max) {
    return made(std::move(name), Field::Type::integer, static_cast<double>(min), static_cast<double>(max));
}
Field number(std::string name, double min, double max) { return made(std::move(name), Field::Type::number, min, max); }
Field text(std::string name, std::size_t longest) { return made(std::move(name), Field::Type::text, 0, 0, longest); }
Field choice(std::string name, std::vector<std::string> choices) {
    Field field = made(std::move(name), Field::Type::choice);
    field.choices = std::move(choices);
    return field;
}
Field numbers(std::string name, std::size_t count, double limit) {
    // The count goes in size and the range becomes [-limit, limit]: numbers("point", 2) accepts
    // [3, -1e7] but refuses [3] and [3, 2e7].
    return made(std::move(name), Field::Type::numbers, -limit, limit, count);
}
Field scalar(std::string name, std::size_t longest) { return made(std::move(name), Field::Type::scalar, 0, 0, longest); }

}  // namespace field

namespace {

std::string shortNumber(double value) {
    char text[32];
    // %.10g prints whole numbers without decimals ("0 to 65535"); a value with more than ten
    // significant digits comes out in exponent form.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// What a field needs, as the refusal says it.
std::string needs(const Field& field) {
    switch (field.type) {
    case Field::Type::flag: return "true or false";
    case Field::Type::integer: return "a whole number from " + shortNumber(field.min) + " to " + shortNumber(field.max);
    case Field::Type::number: return "a number from " + shortNumber(field.min) + " to " + shortNumber(field.max);
    case Field::Type::text: return "text of at most " + std::to_string(field.size) + " characters";
    case Field::Type::choice: {
        std::string list;
        for (const std::string& choice : field.choices) list += (list.empty() ? "" : ", ") + choice;
        return "one of " + list;
    }
    case Field::Type::numbers:
        return std::to_string(field.size) + " numbers from " + shortNumber(field.min) + " to " + shortNumber(field.max);
    case Field::Type::scalar: return "text, a number or true or false";
    }
    return "";
}

bool inRange(const Json& value, double min, double max) {
    if (!value.is_number()) return false;
    const double number = value.get<double>();
    return std::isfinite(number) && number >= min && number <= max;
}

bool fits(const Field& field, const Json& value) {
    switch (field.type) {
    case Field::Type::flag: return value.is_boolean();
    case Field::Type::integer: {
        // The number must be in range before floor is applied, and it must have no fractional
        // part: 3 and 3.0 fit, 3.5 does not.
        if (!inRange(value, field.min, field.max)) return false;
        const double number = value.get<double>();
        return std::floor(number) == number;
    }
    case Field::Type::number: return inRange(value, field.min, field.max);
    case Field::Type::text: return value.is_string() && value.get_ref<const std::string&>().size() <= field.size;
    case Field::Type::choice:
        return value.is_string() &&
               std::find(field.choices.begin(), field.choices.end(), value.get_ref<const std::string&>()) != field.choices.end();
    case Field::Type::numbers:
        return value.is_array() && value.size() == field.size &&
               std::all_of(value.begin(), value.end(), [&](const Json& n) { return inRange(n, field.min, field.max); });
    case Field::Type::scalar:
        // A scalar field carries no min or max (both stay 0), so its numbers get a fixed range of
        // ±1e15.
        return value.is_boolean() || inRange(value, -1e15, 1e15) ||
               (value.is_string() && value.get_ref<const std::string&>().size() <= field.size);
    }
    return false;
}

// Every schema implicitly allows this field: a string of at most 64 bytes.
const Field kClient = field::text("client", 64);

}  // namespace

std::string cut(std::string_view text, std::size_t longest) {
    if (text.size() <= longest) return std::string(text);
    std::size_t end = longest;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    return std::string(text.substr(0, end)) + "…";
}

bool nestsDeeper(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next byte, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Only opening brackets are checked against the limit: with a limit of 16, the 17th
            // unclosed "[" returns true. The scan does not check that the text is valid JSON.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<Json> parseBody(std::string_view text, const Schema& schema, std::string* reason) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) text = "{}";
    if (nestsDeeper(text, kJsonDepthLimit)) {
        *reason = "the body nests deeper than " + std::to_string(kJsonDepthLimit) + " levels";
        return std::nullopt;
    }
    Json body;
    try {
        body = Json::parse(text);
    } catch (const Json::parse_error& failure) {
        *reason = "the body is not JSON (at byte " + std::to_string(failure.byte) + ")";
        return std::nullopt;
    } catch (const Json::exception&) {  // a number beyond a double's range
        *reason = "the body holds a number too large to read";
        return std::nullopt;
    }
    if (!body.is_object()) {
        *reason = "the body must be a JSON object";
        return std::nullopt;
    }
    for (const auto& [name, value] : body.items()) {
        // The schema is searched after kClient, so a schema field named "client" takes its place;
        // if the schema has two fields with one name, the last one wins.
        const Field* field = name == kClient.name ? &kClient : nullptr;
        for (const Field& candidate : schema)
            if (candidate.name == name) field = &candidate;
        if (field == nullptr) {
            *reason = "unknown field \"" + cut(name) + "\"";
            return std::nullopt;
        }
        if (!fits(*field, value)) {
            *reason = "\"" + name + "\" must be " + needs(*field) + " (not " + cut(value.dump(-1, ' ', false, Json::error_handler_t::replace)) + ")";
            return std::nullopt;
        }
    }
    // Required fields are checked only after every present field has passed, so an unknown or
    // ill-fitting field is reported before a missing one.
    for (const Field& field : schema) {
        if (field.required && !body.contains(field.name)) {
            *reason = "\"" + field.name + "\" is missing (" + needs(field) + ")";
            return std::nullopt;
        }
    }
    return body;
}

http::Response answer(int status, std::string contentType, std::string body) {
    http::Response response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.body = std::move(body);
    // Every answer built by jsonAnswer and errorAnswer passes through here and carries these three
    // headers.
    response.set("Cache-Control", "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    return response;
}

http::Response jsonAnswer(const Json& json, int status) {
    return answer(status, "application/json", json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

http::Response errorAnswer(int status, std::string_view reason) { return jsonAnswer(Json{{"error", cut(reason, 200)}}, status); }

std::string Call::client() const {
    if (body.is_object()) {
        auto found = body.find("client");
        // parseBody refuses a non-string client, and routes that read no body leave body null, so
        // in those cases the client comes from the query, cut to 64 bytes.
        if (found != body.end() && found->is_string()) return *found;
    }
    return cut(request.param("client"), 64);
}

Router::Router(std::vector<Route> routes, Gate gate) : routes_(std::move(routes)), gate_(std::move(gate)) {}

const Route* Router::find(const http::Request& request, std::optional<http::Response>* refusal) const {
    auto flatName = [](const std::string& path) {
        return path.size() > 1 && path.find('/', 1) == std::string::npos && path.find("..") == std::string::npos;
    };
    const Route* other = nullptr;  // the path's route for another method
    for (const Route& route : routes_) {
        const bool matches = route.path == request.path || (route.path == "/*" && flatName(request.path));
        if (!matches) continue;
        // The first route with the same path and method wins; a route with the same path but
        // another method is remembered (the last one seen) for the 405.
        if (route.method == request.method) return &route;
        other = &route;
    }
    if (other != nullptr)
        *refusal = errorAnswer(405, cut(request.path) + " takes a " + other->method);
    else
        *refusal = errorAnswer(404, "no such thing here: " + cut(request.path));
    // Allow names that one method only, even when several routes share the path.
    if (other != nullptr) refusal->value().set("Allow", other->method);
    return nullptr;
}

std::optional<http::Response> Router::admit(const http::Request& head, std::size_t* bodyLimit) {
    if (std::optional<http::Response> refused = gate_(head)) return refused;
    std::optional<http::Response> refusal;
    const Route* route = find(head, &refusal);
    if (route == nullptr) return refusal;
    *bodyLimit = route->body == BodyKind::none ? 0 : route->bodyLimit;
    return std::nullopt;
}

void Router::handle(http::Request request, http::Reply reply) {
    std::optional<http::Response> refusal;
    // Nothing is carried over from admit, so the route is found again; for a request that admit
    // let through, the lookup gives the same route.
    const Route* route = find(request, &refusal);
    if (route == nullptr) return reply(std::move(*refusal));
    Call call{std::move(request), Json()};
    // Only json routes are parsed; a raw route keeps its bytes in request.body and leaves
    // Call::body null.
    if (route->body == BodyKind::json) {
        std::string reason;
        std::optional<Json> body = parseBody(call.request.body, route->schema, &reason);
        if (!body) return reply(errorAnswer(400, reason));
        call.body = std::move(*body);
    }
    route->handle(std::move(call), reply);
}

// Refusals from the server itself get the same {"error": reason} shape as the router's own.
http::Response Router::refusal(int status, const std::string& reason) { return errorAnswer(status, reason); }

}  // namespace kelvo::studio
