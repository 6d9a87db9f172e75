/*
 * Decides which requests the studio serves and by which addresses. addressesOf turns the listening
 * address and port into the Host values to accept and the URLs to print. A Guard built from those
 * hosts, a token from newToken and the same port runs check on each request, in a fixed order:
 * Host, then the token address (answered by a redirect that sets the per-port cookie), then the
 * cookie, then where API and changing requests come from.
 */
#include "studio/guard.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

#include "studio/routes.h"

namespace kelvo::studio {

namespace {

// Unequal lengths return at once. For equal ones each byte's XOR is ORed into one accumulator, so
// the loop always runs to the end.
bool sameText(const std::string& a, const std::string& b) {  // in time independent of where they differ
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Returns the value of the first ';'-separated pair, with leading spaces stripped, that is named
// exactly `name`, or an empty string. Matching on name plus '=' keeps kelvo-token-80 from matching
// kelvo-token-8080=ab.
std::string cookieValue(const http::Request& request, const std::string& name) {
    const std::string cookies = request.header("Cookie");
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

// An address as a host name in a URL or a Host header: IPv6 in brackets.
std::string hostForm(const std::string& address) {
    // Any colon marks IPv6: "::1" with ":8080" appended gives "[::1]:8080".
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// The machine's own addresses (IPv6 too when `six`), without link-local IPv6 ones, which need a
// zone no browser takes in an address.
std::vector<std::string> machineAddresses(bool six) {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        } else if (six && entry->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& address = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&address)) continue;
            inet_ntop(AF_INET6, &address, text, sizeof text);
        } else {
            continue;
        }
        if (std::find(found.begin(), found.end(), text) == found.end()) found.emplace_back(text);
    }
    freeifaddrs(list);
    return found;
}

}  // namespace

Addresses addressesOf(const std::string& address, int port) {
    const std::string name = address == "localhost" ? "127.0.0.1" : address;
    in_addr four{};
    in6_addr six{};
    const bool isFour = inet_pton(AF_INET, name.c_str(), &four) == 1;
    // IPv6 is tried only when IPv4 fails, so at most one flag holds.
    const bool isSix = !isFour && inet_pton(AF_INET6, name.c_str(), &six) == 1;
    if (!isFour && !isSix) throw std::runtime_error("\"" + cut(address) + "\" is not an IP address");
    const bool any = isFour ? four.s_addr == htonl(INADDR_ANY) : IN6_IS_ADDR_UNSPECIFIED(&six);
    const bool loopback = isFour ? (ntohl(four.s_addr) >> 24) == 127 : IN6_IS_ADDR_LOOPBACK(&six);

    std::vector<std::string> reachedBy = {"127.0.0.1", "::1"};
    if (any) {
        // An IPv4 wildcard gets only the machine's IPv4 addresses, since that socket takes no
        // IPv6.
        for (const std::string& own : machineAddresses(isSix)) reachedBy.push_back(own);
    } else {
        reachedBy.push_back(name);
    }
    Addresses addresses;
    addresses.loopbackOnly = loopback;
    const std::string portText = ":" + std::to_string(port);
    addresses.hosts.push_back("localhost" + portText);
    for (const std::string& each : reachedBy) {
        const std::string host = hostForm(each) + portText;
        if (std::find(addresses.hosts.begin(), addresses.hosts.end(), host) == addresses.hosts.end()) addresses.hosts.push_back(host);
    }
    // What to print: the address listened on, or for all of them each of the machine's.
    if (!any) {
        addresses.shown.push_back("http://" + hostForm(name) + portText);
    } else {
        for (const std::string& each : reachedBy) {
            if (each == "::1" && !isSix) continue;
            const std::string url = "http://" + hostForm(each) + portText;
            if (std::find(addresses.shown.begin(), addresses.shown.end(), url) == addresses.shown.end()) addresses.shown.push_back(url);
        }
    }
    return addresses;
}

Guard::Guard(std::string token, std::vector<std::string> hosts, int port)
    : token_(std::move(token)), hosts_(std::move(hosts)), cookie_("kelvo-token-" + std::to_string(port)) {}

std::string Guard::newToken() {
    std::random_device device;
    std::ostringstream text;
    // std::setw holds for one insertion only, so it is set again for each of the four draws, each
    // padded to 8 hex digits.
    for (int i = 0; i < 4; ++i) text << std::hex << std::setw(8) << std::setfill('0') << device();
    return text.str();
}

std::optional<http::Response> Guard::check(const http::Request& request) const {
    const std::string host = request.header("Host");
    // Host is checked first, so even the token address is refused under a name not in hosts_.
    if (std::find(hosts_.begin(), hosts_.end(), host) == hosts_.end())
        return errorAnswer(403, "This studio answers only to its own address.");
    if (request.method == "GET" && request.path == "/" && sameText(request.param("token"), token_)) {
        // The address with the token: keep the token in a cookie and show a clean address.
        http::Response redirect = answer(303, "text/plain", "");
        // HttpOnly hides the cookie from page scripts, and SameSite=Strict keeps it off requests
        // started by other sites.
        redirect.set("Set-Cookie", cookie_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
        redirect.set("Location", "/");
        return redirect;
    }
    if (!sameText(cookieValue(request, cookie_), token_))
        return errorAnswer(403, "Open the studio with the address kelvo studio printed (it holds the run's token).");
    // A browser says where a request comes from; only the studio's own page may use its API.
    const std::string site = request.header("Sec-Fetch-Site");
    const bool api = request.path.rfind("/api/", 0) == 0;
    // A request without Sec-Fetch-Site, as from clients that do not send it, passes. Only /api/
    // paths are checked here.
    if (api && !site.empty() && site != "same-origin") return errorAnswer(403, "Requests from other pages are refused.");
    if (request.method == "GET") return std::nullopt;
    if (request.header("Origin") != "http://" + host || request.header("X-Kelvo") != "1")
        return errorAnswer(403, "Changes come only from the studio's own page.");
    return std::nullopt;
}

}  // namespace kelvo::studio
