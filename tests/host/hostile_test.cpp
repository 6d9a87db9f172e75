// The real kelvo program against hostile input, each case run as a process of its own: the exit
// status, one line on standard error naming the cause, and nothing left in the output folder
// when the run fails (no output, no temporary file).
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the address sanitizer cannot run under a memory limit
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

enum class Output { file, full, closed };  // where standard output goes

struct Case {
    std::string what;
    std::vector<std::string> arguments;  // "{in}" and "{out}" stand for the fixture and output folders
    int status;                          // the exit status, or the signal that ends the run
    std::string message;                 // found in the one line on standard error ("" : none)
    std::string writes = "";             // the file a successful run leaves in {out}
    Output output = Output::file;
    int signal = 0;           // sent when the temporary output file appears
    rlim_t memoryLimit = 0;   // address space in bytes
};

struct Outcome {
    int status = -1, signal = 0;
    std::string err;
};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaced(std::string text, const std::string& in, const std::string& out) {
    for (auto [from, to] : {std::pair{std::string("{in}"), in}, std::pair{std::string("{out}"), out}})
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

class Hostile : public ::testing::Test {
protected:
    fs::path folder, in, out;

    void SetUp() override {
        folder = fs::temp_directory_path() / ("kelvo-hostile-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        in = folder / "in";
        out = folder / "out";
        fs::create_directories(in);
        fs::create_directories(out);
        std::ofstream(in / "long-line.gpl") << "GIMP Palette\n" << std::string(5000, '7') << " 0 0 Long\n";
        std::ofstream(in / "plain.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
            << R"(<rect id="a,b" x="10" y="10" width="50" height="50" fill="#ff0000"/>)"
            << R"(<rect id="a" x="20" y="20" width="5" height="5"/><rect id="b" x="30" y="30" width="5" height="5"/>)"
            << "</svg>";
        std::ofstream many(in / "many.svg");
        many << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
        for (int i = 0; i < 200; ++i) many << "<rect x=\"" << i % 90 << "\" y=\"1\" width=\"2\" height=\"2\"/>";
        many << "</svg>";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs kelvo with standard input empty and standard error captured.
    Outcome run(const Case& row) {
        std::vector<std::string> arguments{KELVO_PROGRAM};
        for (const std::string& argument : row.arguments) arguments.push_back(replaced(argument, in, out));
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::string errPath = (folder / "stderr").string();
        const std::string outPath = row.output == Output::full ? "/dev/full" : (folder / "stdout").string();

        int watch = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(watch, out.c_str(), IN_CREATE);
        pid_t child = ::fork();
        if (child == 0) {
            ::unsetenv("KELVO_PLUGIN_PATH");  // the plug-ins beside the program
            int input = ::open("/dev/null", O_RDONLY);
            int errors = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(input, 0);
            ::dup2(errors, 2);
            if (row.output == Output::closed) {
                ::close(1);
            } else {
                int output = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(output, 1);
            }
            if (row.memoryLimit != 0) {
                rlimit limit{row.memoryLimit, row.memoryLimit};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            // A program to be signalled mid-write yields to this process, so that a busy machine
            // cannot let it finish the write before the signal is sent.
            if (row.signal != 0) ::setpriority(PRIO_PROCESS, 0, 19);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (row.signal != 0) {
            // The first file made in the output folder is the temporary: signal at once, unless
            // the program ended first.
            int exited = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
            pollfd ready[] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
            if (::poll(ready, 2, 60000) > 0 && (ready[0].revents & POLLIN) != 0) ::kill(child, row.signal);
            ::close(exited);
        }
        ::close(watch);
        int status = 0;
        ::waitpid(child, &status, 0);
        Outcome outcome;
        if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
        outcome.err = read(errPath);
        return outcome;
    }

    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(Hostile, EveryCaseEndsWithItsStatusAOneLineMessageAndNoStrayOutput) {
    const std::string huge(40000, '1');
    const std::string longName = std::string(251, 'n') + ".svg";  // 255 bytes, the longest a name may be
    const std::vector<std::string> tessivo{"run", "tessivo", "--seed", "1"};
    auto with = [](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<std::string> manyFrames = with(tessivo, {"--set", "28=100", "--set", "24=600"});  // 28 MB of JSON
    const std::vector<std::string> bigFrames = with(manyFrames, {"--set", "40=60"});  // past the default budget
    const std::vector<Case> cases = {
        // Colours are read without recursion, whatever their length.
        {"long rgb()", with(tessivo, {"--fill", "rgb(" + huge + ")", "-o", "{out}/x.svg"}), 2, "rgb() needs 3 numbers"},
        {"long cmyk()", with(tessivo, {"--stroke", "cmyk(0," + huge + ",0,0)", "-o", "{out}/x.svg"}), 2,
         "(40000 bytes) is too large"},
        {"long gray()", with(tessivo, {"--fill", "gray(" + std::string(40000, ' ') + ")", "-o", "{out}/x.svg"}), 2,
         "is not a number"},
        {"long junk", with(tessivo, {"--fill", huge, "-o", "{out}/x.svg"}), 2, "(40000 bytes) is none of"},
        // Files read whole are bounded, named in the message with the cause.
        {"endless palette", with(tessivo, {"--swatches", "/dev/zero", "-o", "{out}/x.svg"}), 2, "/dev/zero: too large"},
        {"palette line", with(tessivo, {"--swatches", "{in}/long-line.gpl", "-o", "{out}/x.svg"}), 2,
         "long-line.gpl:2: line longer than 4096 bytes"},
        {"palette folder", with(tessivo, {"--swatches", "{in}", "-o", "{out}/x.svg"}), 2, "/in: is a folder"},
        {"palette missing", with(tessivo, {"--swatches", "{in}/none.gpl", "-o", "{out}/x.svg"}), 2,
         "none.gpl: cannot open: No such file or directory"},
        {"palette empty name", with(tessivo, {"--swatches", "", "-o", "{out}/x.svg"}), 2, "--swatches: an empty file name"},
        {"input empty name", with(tessivo, {"--in", "", "-o", "{out}/x.svg"}), 2, "--in: an empty file name"},
        {"input folder", with(tessivo, {"--in", "{in}", "-o", "{out}/x.svg"}), 2, "/in: "},
        // The document's budget: the filter fails, the status says why, nothing is written.
        {"segment budget", with(bigFrames, {"--max-segments", "100000", "-o", "{out}/x.json"}), 4,
         "more than 100000 segments (--max-segments)"},
        {"object budget", with(bigFrames, {"--max-objects", "50", "-o", "{out}/x.json"}), 4,
         "more than 50 objects (--max-objects)"},
        {"import budget", with(tessivo, {"--in", "{in}/many.svg", "--max-objects", "100", "-o", "{out}/x.json"}), 4,
         "many.svg:1: cannot add a path to the document: the drawing needs more than its budget"},
        {"budget zero", with(tessivo, {"--max-segments", "0", "-o", "{out}/x.json"}), 2, "not a whole number from 1"},
        {"within budget", with(tessivo, {"--max-segments", "100000", "-o", "{out}/x.json"}), 0, "", "x.json"},
        // Every write is checked, standard output included.
        {"run to a full output", with(tessivo, {"-o", "-"}), 2, "standard output", "", Output::full},
        {"list to a full output", {"list"}, 2, "standard output", "", Output::full},
        {"about to a full output", {"about", "tessivo"}, 2, "standard output", "", Output::full},
        {"describe to a full output", {"describe", "tessivo"}, 2, "standard output", "", Output::full},
        {"list to a closed output", {"list"}, 2, "standard output", "", Output::closed},
        // A signal during the write leaves nothing behind.
        {"terminated while writing", with(manyFrames, {"-o", "{out}/x.json"}), SIGTERM, "", "", Output::file, SIGTERM},
        {"interrupted while writing", with(manyFrames, {"-o", "{out}/x.json"}), SIGINT, "", "", Output::file, SIGINT},
        // View pixels saturate; names up to the longest allowed work.
        {"far pick", with(tessivo, {"--pick", "150=3000000000,0", "-o", "{out}/x.json"}), 0, "", "x.json"},
        {"pick beyond a float", with(tessivo, {"--pick", "150=1e39,0", "-o", "{out}/x.json"}), 2, "is too large"},
        {"longest name", with(tessivo, {"-o", "{out}/" + longName}), 0, "", longName},
        // Messages.
        {"label with a newline", with(tessivo, {"--set", "Nowhere\nat all=3", "-o", "{out}/x.svg"}), 2, "Nowhere\\nat all"},
        {"value beyond a double", with(tessivo, {"--set", "4=1e400", "-o", "{out}/x.json"}), 0,
         "lies outside -2000.00 .. 2000.00; 2000.00 used", "x.json"},
        {"dpi below one", with(tessivo, {"--dpi", "0.5", "-o", "{out}/x.png"}), 2, "--dpi lies between 1 and 2400"},
        {"dpi tiny", with(tessivo, {"--dpi", "1e-300", "-o", "{out}/x.png"}), 2, "--dpi lies between 1 and 2400"},
        {"unknown command", {"bogus"}, 2, "unknown command \"bogus\" (commands: list, about, describe, run, studio, settings, recipe, inkscape)"},
        {"out of memory", with(bigFrames, {"-o", "{out}/x.json"}), 4, "memory", "", Output::file, 0, 512u << 20},
        {"id with a comma", {"run", "chromble", "--in", "{in}/plain.svg", "--select", "a\\,b", "-o", "{out}/x.json"}, 0,
         "", "x.json"},
        {"unknown id with a comma", {"run", "chromble", "--in", "{in}/plain.svg", "--select", "b\\,a", "-o",
                                     "{out}/x.json"}, 2, "no object with id \"b,a\""},
    };
    for (const Case& row : cases) {
        if (row.memoryLimit != 0 && kSanitized) continue;
        SCOPED_TRACE(row.what);
        Outcome outcome = run(row);
        if (row.signal != 0) {
            EXPECT_EQ(outcome.signal, row.signal) << outcome.err;
        } else {
            EXPECT_EQ(outcome.signal, 0);
            EXPECT_EQ(outcome.status, row.status) << outcome.err;
        }
        if (row.message.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
        }
        EXPECT_EQ(outputs(), row.writes.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.writes});
        for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
    }
}

}  // namespace
