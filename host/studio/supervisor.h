// The studio under a supervisor. The plug-ins are code in the studio's process, so a fault in
// one (a segmentation fault, an abort) would end the studio and the user's session with it.
// superviseStudio runs the studio (serve) in a child process and, when that child dies of a
// signal, starts it again on the same address and port with the same token, so that the open
// page carries on: the new studio restores the drawing from its recovery file (the state after
// the last finished command; the command that crashed is undone), turns the plug-in that was
// running off for the session, and tells the page so. A studio that keeps crashing (five times
// in a minute) is given up. SIGINT and SIGTERM are passed to the child, whose status is the
// supervisor's; when the supervisor itself is killed, the child is killed with it (and keeps
// its recovery file).
#pragma once

#include <ostream>

#include "studio/server.h"

namespace kelvo::studio {

int superviseStudio(const ServeOptions& options, std::ostream& out, std::ostream& err);

// What a supervised studio is told through its environment: set by the supervisor, read by serve.
inline constexpr const char* kTokenVariable = "KELVO_STUDIO_TOKEN";        // the run's token
inline constexpr const char* kPortPipeVariable = "KELVO_STUDIO_PORT_FD";   // where to write the port bound
inline constexpr const char* kCallMarkVariable = "KELVO_STUDIO_CALL_FD";   // where to mark the plug-in running
inline constexpr const char* kRestartVariable = "KELVO_STUDIO_RESTARTED";  // why this is a restart
inline constexpr const char* kDisabledVariable = "KELVO_STUDIO_DISABLED";  // plug-ins turned off, comma-separated

}  // namespace kelvo::studio
