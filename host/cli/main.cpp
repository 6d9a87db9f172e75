#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "cli/cli.h"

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
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code error;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    std::filesystem::path programDir = error ? std::filesystem::path(argv[0]).parent_path() : program.parent_path();
    return kelvo::cli::run(arguments, programDir, std::cout, std::cerr);
}
