#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <iostream>

#include "cli/cli.h"
#ifdef KELVO_STUDIO_PROGRAM
#include "studio/supervisor.h"
#endif

namespace {

// A one-shot command reads, changes and writes a drawing once: large blocks it frees (the file's
// text, the element tree) are kept for what it allocates next instead of going back to the
// system and being faulted in again. (Huge pages were tried too: on machines that hand freed
// memory back to their host, every run then pays for faulting it in again.)
void tuneMemoryForOneShot() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest malloc takes
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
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
    kelvo::cli::setStudioServer(&kelvo::studio::superviseStudio);
#endif
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The studio, which lives on, keeps the defaults.
    if (arguments.empty() || arguments.front() != "studio") tuneMemoryForOneShot();
    std::error_code error;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    std::filesystem::path programDir = error ? std::filesystem::path(argv[0]).parent_path() : program.parent_path();
    return kelvo::cli::run(arguments, programDir, std::cout, std::cerr);
}
