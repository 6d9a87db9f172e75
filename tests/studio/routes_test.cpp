// The route table's refusals of bodies that do not fit their schema, and the JSON limits.
#include <gtest/gtest.h>

#include <string>

#include "studio/guard.h"
#include "studio/routes.h"

namespace kelvo::studio {
namespace {

// Every case below is checked against this one schema. Only "seed" is required. The 8 on "value"
// limits the length of its text: "7" is accepted, while "much too long" (13 characters) is refused
// with a reason that begins "\"value\" must be text".
const Schema kSchema = {field::text("seed", 20).needed(), field::number("zoom", 0.001, 1000), field::integer("count", 1, 48),
                        field::flag("add"), field::choice("mode", {"point", "all"}), field::numbers("point", 2),
                        field::scalar("value", 8)};

// Pairs a body with a fragment that the refusal must contain. The fragment is matched as a
// substring, so it can quote only part of the reason.
struct BadBody {
    const char* body;
    const char* reason;  // found in the refusal
};

TEST(RouteSchema, RefusesBodiesThatDoNotFitWithTheReason) {
    // 1e308 fits in a double but is outside zoom's range, so the reason echoes it as 1e+308.
    // -1e400 cannot be held by a double at all, so it is refused as unreadable. "client" is
    // accepted as text in the test below, so a non-text client is refused by name. A bare JSON
    // string and a JSON array are valid JSON but are not objects.
    const BadBody cases[] = {
        {R"({"seed":5})", "\"seed\" must be text of at most 20 characters (not 5)"},
        {R"({"seed":"1","zoom":"big"})", "\"zoom\" must be a number from 0.001 to 1000 (not \"big\")"},
        {R"({"zoom":2})", "\"seed\" is missing"},
        {R"({"seed":"1","zoom":{"x":{"y":1}}})", "\"zoom\" must be a number"},
        {R"({"seed":"1","zoom":1e308})", "(not 1e+308)"},
        {R"({"seed":"1","zoom":-1e400})", "the body holds a number too large to read"},
        {R"({"seed":"1","count":99999999999999999999999})", "\"count\" must be a whole number from 1 to 48"},
        {R"({"seed":"1","count":2.5})", "\"count\" must be a whole number"},
        {R"({"seed":"1","add":"yes"})", "\"add\" must be true or false"},
        {R"({"seed":"1","mode":"circle"})", "\"mode\" must be one of point, all"},
        {R"({"seed":"1","point":[1,2,3]})", "\"point\" must be 2 numbers"},
        {R"({"seed":"1","point":[1,[2]]})", "\"point\" must be 2 numbers"},
        {R"({"seed":"1","value":[1]})", "\"value\" must be text, a number or true or false"},
        {R"({"seed":"1","value":"much too long"})", "\"value\" must be text"},
        {R"({"seed":"1","other":1})", "unknown field \"other\""},
        {R"({"seed":"1","client":7})", "\"client\" must be text"},
        {R"([1,2])", "the body must be a JSON object"},
        {R"({"seed":"1",)", "the body is not JSON"},
        {"\"seed\"", "the body must be a JSON object"},
    };
    // Each bad body must fail and leave a reason holding its fragment.
    for (const BadBody& bad : cases) {
        std::string reason;
        EXPECT_FALSE(parseBody(bad.body, kSchema, &reason)) << bad.body;
        EXPECT_NE(reason.find(bad.reason), std::string::npos) << bad.body << " gave: " << reason;
        // The reason must stay on one line, even when it echoes a value from the body.
        EXPECT_EQ(reason.find('\n'), std::string::npos);
    }
}

TEST(RouteSchema, TakesBodiesThatFit) {
    std::string reason;
    // 3.0 is a whole number, so it passes "count" and reads back as the integer 3. "client" is
    // outside kSchema and is still accepted as text.
    auto body = parseBody(R"({"seed":"12","zoom":0.5,"count":3.0,"add":true,"mode":"all","point":[-1,2e3],"value":"7","client":"c"})",
                          kSchema, &reason);
    ASSERT_TRUE(body) << reason;
    EXPECT_EQ((*body)["count"], 3);
    // An empty body against an empty schema is read as {} and accepted.
    EXPECT_TRUE(parseBody("", {}, &reason)) << "an empty body is the empty object";
}

TEST(RouteSchema, EchoesOnlyTheStartOfALongValue) {
    std::string reason;
    // The seed is 100000 characters long, far over its limit of 20, and the refusal that echoes it
    // must stay under 120 characters.
    const std::string huge = std::string(R"({"seed":")") + std::string(100000, 'x') + R"("})";
    EXPECT_FALSE(parseBody(huge, kSchema, &reason));
    EXPECT_LT(reason.size(), 120u);
    // é takes two bytes in UTF-8. The expected "é…" shows that a limit of 3 stops at a character
    // boundary instead of splitting the second é.
    EXPECT_EQ(cut("ééééé", 3), "é…") << "never inside a character";
}

TEST(JsonLimits, NestingIsMeasuredBeforeParsing) {
    // 70,000 arrays inside an object: refused without the parser recursing into them.
    const std::string deep = R"({"a":)" + std::string(70000, '[') + std::string(70000, ']') + "}";
    std::string reason;
    EXPECT_FALSE(parseBody(deep, {}, &reason));
    EXPECT_EQ(reason, "the body nests deeper than 16 levels");
    // "[[[" reaches depth 3, which is deeper than 2.
    EXPECT_TRUE(nestsDeeper("[[[", 2));
    // The brackets inside both strings are skipped, including the one after an escaped quote, so
    // only the outer array counts: depth 1.
    EXPECT_FALSE(nestsDeeper(R"(["[[[[", "\"[[["])", 2)) << "brackets inside strings do not count";
    // Sibling arrays do not add to each other, so the depth peaks at 2. That is not deeper than 2.
    EXPECT_FALSE(nestsDeeper("[[]][[]]", 2));
}

// Studios on two ports of one machine share the browser's cookies: each names its own after its
// port, so that opening one does not log the page of the other out.
TEST(Guard, TheTokenCookieIsNamedAfterThePort) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    // The two guards share one token and differ only in port and allowed host.
    const Guard first(token, {"127.0.0.1:8001"}, 8001), second(token, {"127.0.0.1:8002"}, 8002);
    // Builds a GET with a Host header and, when a cookie is given, a Cookie header. The third
    // field is the target with its query cut off.
    auto request = [&](const char* host, const std::string& target, const std::string& cookie) {
        http::Request made{"GET", target, target.substr(0, target.find('?')), {{"Host", host}}, ""};
        if (!cookie.empty()) made.headers.push_back({"Cookie", cookie});
        return made;
    };
    // check returns an optional response: a value means the guard answered the request itself, and
    // empty means the request passes. Opening with ?token= gets an answer that sets the cookie.
    const auto opened = first.check(request("127.0.0.1:8001", "/?token=" + token, ""));
    ASSERT_TRUE(opened);
    std::string cookie;
    for (const auto& [name, value] : opened->headers)
        if (name == "Set-Cookie") cookie = value;
    // The rfind at position 0 checks the prefix, so the cookie's name must end in this guard's
    // port, 8001.
    EXPECT_EQ(cookie.rfind("kelvo-token-8001=" + token + ";", 0), 0u) << cookie;
    EXPECT_FALSE(first.check(request("127.0.0.1:8001", "/api/state", "kelvo-token-8001=" + token)));
    // The second guard does not read the first one's cookie, so the request is refused with 403.
    const auto refused = second.check(request("127.0.0.1:8002", "/api/state", "kelvo-token-8001=" + token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    // When several cookies arrive, the second guard picks out its own by name, even after a wrong
    // value under the other port's name.
    EXPECT_FALSE(second.check(request("127.0.0.1:8002", "/api/state", "kelvo-token-8001=x; kelvo-token-8002=" + token)));
}

}  // namespace
}  // namespace kelvo::studio
