// The `kelvo` command line as a library call, so tests run it without a process.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace kelvo::studio {
struct ServeOptions;
}

namespace kelvo::cli {

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFilterFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 3;
inline constexpr int kExitNoMemory = 4;  // out of memory, or past the document's budget

// Runs the command line `arguments` (without the program name). Plug-ins are looked for in
// $KELVO_PLUGIN_PATH and in `programDir`/plugins.
int run(const std::vector<std::string>& arguments, const std::filesystem::path& programDir, std::ostream& out,
        std::ostream& err);

// The studio's web server is a program of its own, `kelvo-studio` beside `kelvo`, so that the
// other commands do not load the libraries it needs. That program sets the server here; without
// one, the studio command, once its arguments are checked, runs `programDir`/kelvo-studio in
// this process's place with the same arguments.
using StudioServer = int (*)(const studio::ServeOptions& options, std::ostream& out, std::ostream& err);
void setStudioServer(StudioServer server);

}  // namespace kelvo::cli
