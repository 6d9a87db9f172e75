// `kelvo studio`: the studio's web server. It listens on the loopback address (unless told
// otherwise), answers only requests that carry the run's token and name the loopback host,
// serves the page's own files, and turns the page's requests into jobs for the plug-in thread.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "session/session.h"

namespace kelvo::studio {

struct ServeOptions {
    std::filesystem::path programDir;  // plug-ins and the page's files are found from here
    session::Setup setup;
    std::string address = "127.0.0.1";
    int port = 0;  // 0: any free port
    // The filter whose dialog is open when the page comes (any name kelvo run takes), and where
    // its OK writes the document (whole or not at all) before the studio stops; Cancel stops it
    // without writing. Empty: none.
    std::string open, result;
};

// Serves until SIGINT or SIGTERM. Prints the page's address with the run's token as one line to
// `out`; problems go to `err` as one line each. Returns the exit status (0 after a clean stop,
// 2 when the set-up or the address is refused).
int serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

// Where the page's files are: $KELVO_WEB_DIR, `programDir`/web, or the installed
// `programDir`/../share/kelvo/web; empty when none holds index.html.
std::filesystem::path findWebFolder(const std::filesystem::path& programDir);

}  // namespace kelvo::studio
