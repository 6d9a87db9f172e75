// The studio's recovery file: the drawing as it was after the last committed change, kept in
// the user's state folder so that a crash, a kill or a power cut loses at most about a second of
// work. The next studio on the same drawing restores it.
//
// The file is $XDG_STATE_HOME/kelvo/recovery/NAME-HASH.svg (XDG_STATE_HOME defaults to
// ~/.local/state), NAME and HASH from the absolute path of the drawing the studio was started
// with ("untitled" for none). It is written whole or not at all (a temporary file, then a
// rename) by a thread of its own, so that the plug-in thread never waits on the disk, and at
// most once a second; Save and a clean exit remove it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelvo::studio {

class Recovery {
public:
    // The recovery file for a studio started on `startFile` ("" for none). Empty when no state
    // folder can be found (no HOME, no XDG_STATE_HOME): recovery is then off.
    static std::filesystem::path fileFor(const std::string& startFile);

    explicit Recovery(std::filesystem::path file);
    ~Recovery();  // writes what is pending, then stops
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;

    const std::filesystem::path& file() const { return file_; }
    // Whether a recovery file is there to restore, and its text (empty when there is none or it
    // cannot be read).
    std::optional<std::string> pending() const;
    // The drawing's SVG to keep; a newer offer replaces one not yet written.
    void offer(std::string svg);
    // The work is safe (saved, or the studio ended cleanly): the file goes, and any offer with it.
    void remove();
    // Offers the writer has finished with (for tests): waits until nothing is pending.
    void flush();

private:
    void writeLoop();
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::string> next_;
    bool writing_ = false, stopping_ = false;
    std::chrono::steady_clock::time_point lastWrite_{};
    std::thread writer_;
};

}  // namespace kelvo::studio
