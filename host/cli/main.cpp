#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "cli/cli.h"
#ifdef KELVO_STUDIO_PROGRAM
#include "studio/server.h"
#endif

namespace {

// A one-shot command reads, changes and writes a drawing once. Large blocks it frees (the file's
// text, the element tree) are kept for what it allocates next instead of going back to the
// system and being faulted in again, and its heap takes its room in one step, in a region the
// kernel may back with huge pages where it does so on request: a drawing of tens of megabytes
// then takes a tenth of the page faults. Virtual room only; what is never touched costs nothing.
void tuneMemoryForOneShot() {
    constexpr std::size_t kRoom = std::size_t{256} << 20, kHugePage = std::size_t{2} << 20;
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest malloc takes
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kRoom));
    ::mallopt(M_TOP_PAD, static_cast<int>(kRoom));
    auto* start = static_cast<char*>(::sbrk(0));
    // More than the heap holds, so that it grows now (volatile: the pair is not optimized away).
    void* volatile block = ::malloc(std::size_t{1} << 20);
    ::free(block);
    auto* end = static_cast<char*>(::sbrk(0));
    auto first = (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    if (start != reinterpret_cast<char*>(-1) && reinterpret_cast<std::uintptr_t>(end) > first)
        ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<std::uintptr_t>(end) - first, MADV_HUGEPAGE);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard stream gets a read-only /dev/null: writes to it fail and are reported,
    // and no file the program opens can take its number.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1) {
            int opened = ::open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
#ifdef KELVO_STUDIO_PROGRAM
    kelvo::cli::setStudioServer(&kelvo::studio::serve);
#endif
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The studio, which lives on, keeps the defaults.
    if (arguments.empty() || arguments.front() != "studio") tuneMemoryForOneShot();
    std::error_code error;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    std::filesystem::path programDir = error ? std::filesystem::path(argv[0]).parent_path() : program.parent_path();
    return kelvo::cli::run(arguments, programDir, std::cout, std::cerr);
}
