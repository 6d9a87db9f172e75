/*
 * Runs the studio server in a forked child and starts it again whenever the child dies of a
 * signal. Before the loop it fixes a token and a memfd mark, both passed through the environment
 * to every child. The first child may report its bound port through a pipe, and restarts reuse
 * that port. The supervisor blocks SIGINT, SIGTERM and SIGCHLD and waits for them with sigwait. A
 * normal exit or a forwarded stop ends supervision with the child's status. A crash names the
 * plug-in read from the mark, adds it to the disabled list and restarts, giving up after five
 * crashes within a minute.
 */
#include "studio/supervisor.h"

#include "studio/guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace kelvo::studio {

namespace {


// The plug-in the child marked as running when it died, or "".
std::string markedPlugin(int mark) {
    // Up to 127 bytes are read from offset 0 into a zeroed buffer, so strnlen stops at the first
    // NUL or at 127. A read error or an empty mark gives "".
    char name[128] = {};
    if (::pread(mark, name, sizeof name - 1, 0) <= 0) return {};
    return std::string(name, ::strnlen(name, sizeof name - 1));
}

// The port the first child bound, read from its pipe; 0 when it ended before it bound one.
int readPort(int pipe) {
    // Reads until end of file. The parent closes its own write end first, so this returns once the
    // child closes its end or exits. Text that is not a number reads as 0.
    std::string text;
    char buffer[16];
    ssize_t got = 0;
    while ((got = ::read(pipe, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return std::atoi(text.c_str());
}

}  // namespace

int superviseStudio(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    ServeOptions serving = options;
    ::setenv(kTokenVariable, Guard::newToken().c_str(), 1);
    // If memfd_create fails, no variable is set and crashes are reported without a plug-in name.
    const int mark = ::memfd_create("kelvo-studio-call", 0);
    if (mark >= 0) ::setenv(kCallMarkVariable, std::to_string(mark).c_str(), 1);

    sigset_t signals, previous;
    sigemptyset(&signals);
    // Blocking comes before any fork so these signals queue for sigwait instead of taking their
    // default actions. SIGCHLD must be blocked for sigwait to receive it. The child restores
    // `previous`.
    for (int signal : {SIGINT, SIGTERM, SIGCHLD}) sigaddset(&signals, signal);
    ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
    const pid_t supervisor = ::getpid();

    std::deque<std::chrono::steady_clock::time_point> crashes;
    std::string disabled;
    for (bool first = true;; first = false) {
        int portPipe[2] = {-1, -1};
        if (first && serving.port == 0 && ::pipe2(portPipe, O_CLOEXEC) == 0) {
            ::fcntl(portPipe[1], F_SETFD, 0);  // the child's to write
            ::setenv(kPortPipeVariable, std::to_string(portPipe[1]).c_str(), 1);
        } else {
            ::unsetenv(kPortPipeVariable);
        }
        // Flushing before fork keeps buffered output from being written twice, once by each
        // process.
        out.flush();
        err.flush();
        const pid_t child = ::fork();
        if (child < 0) {
            err << "kelvo: studio: cannot start (" << std::strerror(errno) << ")\n";
            return 2;
        }
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the supervisor
            // If the supervisor died before prctl took effect, the parent has already changed and
            // the death signal would never come, so the child ends at once.
            if (::getppid() != supervisor) ::_exit(2);
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            if (portPipe[0] >= 0) ::close(portPipe[0]);
            // _exit skips the destructors copied from the supervisor, so the streams are flushed
            // by hand first.
            const int status = serve(serving, out, err);
            out.flush();
            err.flush();
            ::_exit(status);
        }
        if (portPipe[1] >= 0) {
            ::close(portPipe[1]);
            const int port = readPort(portPipe[0]);
            ::close(portPipe[0]);
            // A first child that never bound leaves the port at 0. Later starts get no pipe, since
            // first is then false.
            if (port > 0) serving.port = port;  // the restarts listen where the page already is
        }
        // Wait for the child, passing the user's stop on to it.
        bool stopping = false;
        int status = 0;
        // Each SIGINT or SIGTERM is forwarded and marks a stop. A SIGCHLD that is not the child's
        // end loops back to waiting.
        for (;;) {
            int signal = 0;
            ::sigwait(&signals, &signal);
            if (signal == SIGINT || signal == SIGTERM) {
                stopping = true;
                ::kill(child, signal);
                continue;
            }
            if (::waitpid(child, &status, WNOHANG) == child) break;
        }
        // A normal exit ends supervision with the child's code, even after a stop request.
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        // Shell convention: a child killed by SIGTERM (15) gives 143.
        if (stopping) return 128 + WTERMSIG(status);
        // A crash: start again unless it keeps happening.
        const auto now = std::chrono::steady_clock::now();
        // Times older than a minute are dropped. A fifth crash within one minute gives up; a crash
        // 70 s after the first no longer counts that first one.
        crashes.push_back(now);
        while (!crashes.empty() && now - crashes.front() > std::chrono::minutes(1)) crashes.pop_front();
        const std::string plugin = mark >= 0 ? markedPlugin(mark) : "";
        err << "kelvo: studio: stopped by signal " << WTERMSIG(status) << " (" << ::strsignal(WTERMSIG(status)) << ")"
            << (plugin.empty() ? "" : " in " + plugin);
        if (crashes.size() >= 5) {
            err << "; it keeps crashing, so it is not started again\n";
            return 1;
        }
        err << "; starting again from the recovery file\n";
        // Disabled plug-ins accumulate across restarts, "a" then "a,b".
        if (!plugin.empty()) disabled += (disabled.empty() ? "" : ",") + plugin;
        ::setenv(kDisabledVariable, disabled.c_str(), 1);
        const std::string reason = plugin.empty() ? "a fault" : "a fault in " + plugin;
        ::setenv(kRestartVariable, reason.c_str(), 1);
        // Clearing the mark keeps a later crash outside any plug-in from being blamed on this one.
        if (mark >= 0) ::ftruncate(mark, 0);
    }
}

}  // namespace kelvo::studio
