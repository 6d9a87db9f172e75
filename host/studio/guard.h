// Who may use the studio, and by which addresses.
//
// A request must name one of the studio's own addresses in Host (a page elsewhere cannot rebind
// a name to us), carry the run's token in its cookie (the printed address sets it), and, when it
// changes anything (every method but GET), come from the studio's own page: Origin is exactly
// the studio's origin and the page's header `X-Kelvo: 1` is present, which a form or an image
// on another page cannot send. A browser's GET of the studio's API from another origin (an
// <img> on another loopback port shares the cookie) is refused too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "studio/http_server.h"

namespace kelvo::studio {

// The addresses the studio can be reached by when it listens on `address`.
struct Addresses {
    std::vector<std::string> hosts;  // Host header values: "127.0.0.1:PORT", "[::1]:PORT", …
    std::vector<std::string> shown;  // for the user: "http://127.0.0.1:PORT", first the loopback one
    bool loopbackOnly = true;        // nothing but this machine can connect
};
// Throws std::runtime_error for an address that is not an IP address or "localhost".
Addresses addressesOf(const std::string& address, int port);

class Guard {
public:
    // `port`: the studio's; its cookie is named after it, so that studios on other ports of the
    // same machine (which share cookies with it) each keep their own.
    Guard(std::string token, std::vector<std::string> hosts, int port);
    // The refusal of a request the studio must not serve, or (for the address with the token) the
    // redirect that sets the cookie; nothing for a request to serve.
    std::optional<http::Response> check(const http::Request& request) const;

    const std::string& token() const { return token_; }
    const std::string& cookieName() const { return cookie_; }  // "kelvo-token-PORT"
    static std::string newToken();  // 128 random bits in hex

private:
    std::string token_;
    std::vector<std::string> hosts_;
    std::string cookie_;
};

}  // namespace kelvo::studio
