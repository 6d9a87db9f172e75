/*
 * Keeps one recovery file current from a writer thread. offer replaces the single pending text in
 * next_; the writer takes it, writes with the lock released, then signals idle_. remove and flush
 * wait on idle_ so they never overlap a write. fileFor derives the path from the environment and
 * the start file; with an empty path no writer starts and offer and remove do nothing.
 */
#include "studio/recovery.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/io.h"

namespace kelvo::studio {

using namespace std::chrono_literals;

std::filesystem::path Recovery::fileFor(const std::string& startFile) {
    std::filesystem::path state;
    // Only an absolute value counts; a relative or empty XDG_STATE_HOME falls back to HOME.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        state = std::filesystem::path(home) / ".local" / "state";
    } else {
        return {};
    }
    std::string name = "untitled";
    std::string key = "untitled";
    if (!startFile.empty()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::weakly_canonical(startFile, error);
        // The canonical path is preferred so that two spellings of one file share a key; if
        // canonicalising fails, the plain absolute path is used.
        key = (error ? std::filesystem::absolute(startFile, error) : absolute).string();
        name.clear();
        // NAME keeps at most the stem's first 40 bytes, and each byte that is not a letter, digit,
        // '-' or '_' becomes '_': "my plan.svg" gives "my_plan".
        for (char c : std::filesystem::path(startFile).stem().string().substr(0, 40))
            name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    }
    // FNV-1a of the drawing's absolute path: two drawings of one name keep apart.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    std::ostringstream file;
    file << name << '-' << std::hex << hash << ".svg";
    return state / "kelvo" / "recovery" / file.str();
}

Recovery::Recovery(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) writer_ = std::thread([this] { writeLoop(); });
}

Recovery::~Recovery() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

std::optional<std::string> Recovery::pending() const {
    std::error_code error;
    if (file_.empty() || !std::filesystem::is_regular_file(file_, error)) return std::nullopt;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A read error other than end of file gives nullopt rather than partial text.
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

void Recovery::offer(std::string svg) {
    if (file_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(svg);
    }
    wake_.notify_all();
}

void Recovery::remove() {
    if (file_.empty()) return;
    std::unique_lock lock(mutex_);
    next_.reset();
    idle_.wait(lock, [&] { return !writing_; });  // a write under way would bring the file back
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

void Recovery::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !next_ && !writing_; });
}

void Recovery::writeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || next_; });
        if (!next_) return;  // stopping with nothing to write
        // At most once a second; the offer may be replaced meanwhile by a newer one.
        if (!stopping_ && std::chrono::steady_clock::now() - lastWrite_ < 1s) {
            // Sleeps until a second after the last write unless stopping begins; an offer arriving
            // meanwhile only replaces next_, so only the newest is written.
            wake_.wait_until(lock, lastWrite_ + 1s, [&] { return stopping_; });
            // remove may have dropped the offer during the wait.
            if (!next_) continue;
        }
        std::string svg = std::move(*next_);
        next_.reset();
        // writing_ lets remove and flush wait out a write done without the lock.
        writing_ = true;
        lock.unlock();
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        try {
            io::writeFileAtomically(file_.string(), svg);
        } catch (const std::exception&) {
            // A full disk or an unwritable state folder: the next change tries again.
        }
        lock.lock();
        writing_ = false;
        lastWrite_ = std::chrono::steady_clock::now();
        idle_.notify_all();
        // While stopping, the loop goes on until next_ is empty: a pending offer skips the wait
        // and is written, so the destructor's join follows the last write attempt.
        if (stopping_ && !next_) return;
    }
}

}  // namespace kelvo::studio
