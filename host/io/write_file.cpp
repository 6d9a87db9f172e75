// Whole-or-nothing file writes and export by extension.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "io/io.h"
#include "io/pdf_writer.h"

namespace kelvo::io {
namespace {

namespace fs = std::filesystem;

// Builds "path: what: reason" from the errno value passed in; callers read errno right after the
// failing call, so a later call cannot replace it.
std::string systemError(const std::string& path, const char* what, int error) {
    return path + ": " + what + ": " + std::strerror(error);
}

// When both paths exist, they are compared as files on disk, so hard links and symbolic links to
// the input count as the same file. Otherwise the normalized spellings are compared, which still
// catches a not-yet-written output that names the input through "./" or "..".
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

// The temporary file being written, for the signal handler to remove. Only the handler and
// the writer (with the signals blocked) touch it.
char gPendingName[PATH_MAX];
// Set to 1 only after gPendingName holds a complete, null-terminated name, so the handler never
// unlinks a half-copied name.
volatile sig_atomic_t gPending = 0;

// Runs inside a signal handler, so it only calls unlink and raise, which may be called there.
void removePendingAndDie(int signal) {
    if (gPending) ::unlink(gPendingName);
    ::raise(signal);  // SA_RESETHAND restored the default action: end as the signal says
}

// The signals whose arrival removes the pending temporary file before the program ends.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM};

void installCleanupHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : kCleanupSignals) {
            struct sigaction current {};
            // A signal whose handler is not the default one (ignored, or handled elsewhere) keeps
            // that handler untouched.
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = removePendingAndDie;
            // SA_NODEFER leaves the signal unblocked inside the handler, so the raise at its end
            // is delivered at once and ends the program.
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// Blocks SIGINT and SIGTERM while it lives, so the pending name changes as one step.
class SignalsBlocked {
public:
    // pthread_sigmask changes the mask of the calling thread only; the previous mask is saved so
    // the destructor can restore it exactly, nesting included.
    SignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : kCleanupSignals) sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

// Closes and removes the temporary file unless released after the rename.
class Temporary {
public:
    explicit Temporary(std::string pattern) : name_(std::move(pattern)) {}
    // Removes the file unless release cleared the name first; release then also clears the signal
    // handler's pending name.
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
        release();
    }
    // mkstemp on the pattern; false (errno set) on failure.
    bool create() {
        installCleanupHandlers();
        SignalsBlocked blocked;
        // mkstemp replaces the XXXXXX in name_ in place, so name_ holds the real name afterwards.
        // With the signals blocked, a SIGINT arriving here is delivered only after gPending is
        // set, and the handler then removes the file.
        fd_ = ::mkstemp(name_.data());
        if (fd_ < 0) {
            name_.clear();
            return false;
        }
        // A name too long for the buffer is not recorded, so the signal handler leaves that file
        // behind; the destructor still removes it.
        if (name_.size() < sizeof gPendingName) {
            std::memcpy(gPendingName, name_.c_str(), name_.size() + 1);
            gPending = 1;
        }
        return true;
    }
    const std::string& name() const { return name_; }
    // Returned by reference so the writer can take the descriptor over and set it to -1.
    int& fd() { return fd_; }
    void release() {
        SignalsBlocked blocked;
        gPending = 0;
        name_.clear();
    }

private:
    std::string name_;
    int fd_ = -1;
};

// The temporary's name beside `target`: ".NAME.XXXXXX", NAME shortened so that the whole stays
// within the folder's longest file name.
std::string temporaryPattern(const fs::path& target) {
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // pathconf gives -1 when the folder has no limit or the query fails; NAME_MAX is used then.
    long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    std::size_t limit = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    std::string name = target.filename().string();
    // The extra characters are the leading dot, the dot before the suffix and six X's, 8 in all.
    // With a limit of 255 and a 250-character name, 258 > 255, so the name is cut to 247 and the
    // pattern is exactly 255 long.
    const std::size_t extra = std::strlen("..XXXXXX");
    if (name.size() + extra > limit) name.resize(limit > extra ? limit - extra : 0);
    return (folder / ("." + name + ".XXXXXX")).string();
}

}  // namespace

// Reads in 64 KiB chunks until end of file. An empty path is refused before open is tried.
std::string readFileLimited(const std::string& path, std::size_t limit) {
    if (path.empty()) throw Error("no file name given");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(systemError(path, "cannot open", errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // A failed fstat is not fatal; the read that follows reports any real error.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) throw Error(path + ": is a folder, not a file");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Error(systemError(path, "cannot read", errno));
        }
        if (got == 0) return bytes;
        // Written as limit - bytes.size() so the test cannot overflow; bytes.size() never exceeds
        // limit. With a limit of 100, 90 bytes held and 20 read, 20 > 10 and the read throws; a
        // file of exactly 100 bytes is accepted.
        if (static_cast<std::size_t>(got) > limit - bytes.size())
            throw Error(path + ": too large (more than " + std::to_string(limit) + " bytes)");
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void writeFileAtomically(const std::string& path, std::string_view bytes, const std::string& inputPath) {
    writeFileAtomically(path, [bytes](const Sink& sink) { sink(bytes); }, inputPath);
}

// The temporary file sits beside the target, on the same file system, so the rename replaces the
// target in one step. Any throw before release lets Temporary's destructor remove the file and
// leaves the target as it was.
void writeFileAtomically(const std::string& path, const std::function<void(const Sink&)>& produce,
                         const std::string& inputPath) {
    if (path.empty()) throw Error("no output file given");
    if (!inputPath.empty() && sameFile(path, inputPath))
        throw Error(path + ": refusing to write over the input file");
    fs::path target(path);
    if (std::error_code error; fs::is_directory(target, error)) throw Error(path + ": is a folder");
    Temporary temporary(temporaryPattern(target));
    if (!temporary.create()) throw Error(systemError(path, "cannot create the file", errno));
    // mkstemp creates 0600; give the file the permissions a plain create would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temporary.fd(), 0666 & ~mask);
    // write may take fewer bytes than asked, so the sink loops until all are written and retries
    // on EINTR.
    produce([&](std::string_view bytes) {
        const char* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t written = ::write(temporary.fd(), data, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                throw Error(systemError(path, "cannot write", errno));
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    });
    // EINVAL means the file does not support fsync, and that case is not treated as a failure.
    if (::fsync(temporary.fd()) != 0 && errno != EINVAL) throw Error(systemError(path, "cannot write", errno));
    int fd = temporary.fd();
    // Cleared before close, so the destructor never closes the descriptor a second time, even when
    // close fails.
    temporary.fd() = -1;
    if (::close(fd) != 0) throw Error(systemError(path, "cannot write", errno));
    if (::rename(temporary.name().c_str(), path.c_str()) != 0) throw Error(systemError(path, "cannot write", errno));
    // After the rename the temporary name no longer exists. Releasing stops the destructor from
    // unlinking it and clears the signal handler's pending name.
    temporary.release();
}

void writeDocument(const doc::Document& document, const std::string& path, double dpi, const std::string& inputPath) {
    if (!inputPath.empty() && sameFile(path, inputPath))
        throw Error(path + ": refusing to write over the input file");
    // The extension is lowercased, so "Out.SVG" is written as SVG; a path without an extension
    // falls through to the unknown-format error.
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // SVG, JSON and our own PDF go to the file as they are written; PNG, and PDF through cairo,
    // are made whole first.
    if (extension == ".svg" || extension == ".json") {
        const bool svg = extension == ".svg";
        writeFileAtomically(
            path, [&](const Sink& sink) { svg ? exportSvg(document, sink) : exportJson(document, sink); }, inputPath);
        return;
    }
    // The streaming PDF writer is used only when it can draw this document; otherwise exportPdf
    // builds the whole file in memory.
    if (extension == ".pdf" && pdfWriterCanDraw(document)) {
        writeFileAtomically(path, [&](const Sink& sink) { writePdf(document, sink); }, inputPath);
        return;
    }
    std::string bytes;
    if (extension == ".pdf") bytes = exportPdf(document);
    else if (extension == ".png") bytes = exportPng(document, dpi);
    else
        throw Error(path + ": unknown output format \"" + extension + "\" (use .svg, .json, .pdf or .png)");
    writeFileAtomically(path, bytes, inputPath);
}

}  // namespace kelvo::io
