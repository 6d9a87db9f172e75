// Whole-or-nothing writes: by extension, never partial, never over the input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "io/cairo_library.h"
#include "test_documents.h"

namespace kelvo::io {
namespace {

namespace fs = std::filesystem;

// Tests writeDocument and writeFileAtomically through a fixture that gives each test an empty
// folder of its own and a document with one filled rectangle. The tests cover choosing the format
// by extension (any case), refusing unknown extensions and unwritable places, never replacing the
// input file, and keeping the old file when a write fails, even one that fails after streaming
// pieces. They also check that cairo is needed only for PNG and gradient PDF output. entries()
// counts what is left in the folder, so a leftover temporary file shows up as one entry too many.
// Outputs that need cairo are pointed at missing or wrong libraries through setCairoFileForTesting
// and reset afterwards.
class WriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests from sharing a
        // folder. Removing it first clears anything left by an earlier run that crashed.
        folder_ = fs::temp_directory_path() / ("kelvo_io_write_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        testing::addRect(document_, 10, 10, 100, 100, testing::fillOnly({doc::kThree, {1, 0, 0, 0}, 0}));
    }
    void TearDown() override {
        // Owner permissions are added back to the folder before it is removed, so the removal is
        // not blocked by permissions a test changed.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    static std::string read(const fs::path& path) {
        // The file is read as binary so the PNG signature bytes come back unchanged. A file that
        // cannot be opened reads as an empty string.
        std::ifstream file(path, std::ios::binary);
        std::stringstream buffer;
        buffer << file.rdbuf();
        return buffer.str();
    }

    // Only the folder's own entries are counted, not what is inside its subfolders.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {})); }

    fs::path folder_;
    doc::Document document_;
};

TEST_F(WriteTest, ChoosesTheFormatByExtension) {
    struct Case {
        const char* name;
        std::string start;
    } cases[] = {{"a.svg", "<?xml"}, {"a.json", "{\"page\""}, {"a.PDF", "%PDF-"}, {"a.png", "\x89PNG"}};
    for (const auto& c : cases) {
        writeDocument(document_, (folder_ / c.name).string(), 72);
        EXPECT_EQ(read(folder_ / c.name).substr(0, c.start.size()), c.start) << c.name;
    }
    // Four entries means each write left only its target behind.
    EXPECT_EQ(entries(), 4u);  // no temporary files left behind
}

TEST_F(WriteTest, UnknownExtensionWritesNothing) {
    // Neither a .bmp name nor a name with no extension may create anything, not even a temporary
    // file.
    EXPECT_THROW(writeDocument(document_, (folder_ / "a.bmp").string()), Error);
    EXPECT_THROW(writeDocument(document_, (folder_ / "noextension").string()), Error);
    EXPECT_EQ(entries(), 0u);
}

TEST_F(WriteTest, FailureLeavesTheOldFileAndNoTemporary) {
    fs::path target = folder_ / "out.png";
    std::ofstream(target) << "old";
    EXPECT_THROW(writeDocument(document_, target.string(), -1), Error);  // a bad resolution
    EXPECT_EQ(read(target), "old");
    // The single entry is the old out.png, so the failed write left no temporary file beside it.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WriteTest, UnwritablePlacesGiveAnErrorAndNoFile) {
    std::ofstream(folder_ / "plain.txt") << "x";
    fs::create_directory(folder_ / "folder.svg");
    // The targets are a missing parent folder, a parent that is a plain file, and a target that is
    // an existing folder.
    std::vector<fs::path> paths = {folder_ / "missing" / "a.svg", folder_ / "plain.txt" / "a.svg", folder_ / "folder.svg"};
    fs::path locked = folder_ / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // When the process can still write to a read-only folder, as a root user can, the read-only
    // case is left out because it would not fail.
    if (::access(locked.c_str(), W_OK) != 0) paths.push_back(locked / "a.svg");  // not when permissions are ignored
    for (const fs::path& path : paths) {
        try {
            writeDocument(document_, path.string());
            // Reaching this line means the write succeeded where it had to throw.
            ADD_FAILURE() << path;
        } catch (const Error& error) {
            // Each error message has to contain the path it failed on.
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
    }
    // The three entries are plain.txt, folder.svg and locked. No target or temporary file was
    // created.
    EXPECT_EQ(entries(), 3u);
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_TRUE(fs::is_empty(folder_ / "folder.svg"));
}

TEST_F(WriteTest, NeverWritesOverTheInput) {
    fs::path input = folder_ / "in.svg";
    std::ofstream(input) << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    fs::create_directory(folder_ / "sub");
    // The path through sub/.. names the same file by a different spelling, so the check has to
    // resolve paths rather than compare strings.
    for (fs::path same : {input, folder_ / "sub" / ".." / "in.svg"}) {
        EXPECT_THROW(writeDocument(document_, same.string(), 72, input.string()), Error) << same;
        EXPECT_EQ(read(input), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    }
    fs::create_symlink(input, folder_ / "link.svg");
    // A symbolic link to the input is refused too, so the input's contents stay as they were.
    EXPECT_THROW(writeDocument(document_, (folder_ / "link.svg").string(), 72, input.string()), Error);
    EXPECT_EQ(read(input), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    writeDocument(document_, (folder_ / "out.svg").string(), 72, input.string());  // another file is fine
    EXPECT_EQ(read(input), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
}

TEST_F(WriteTest, ReplacesAnExistingFileWhole) {
    fs::path target = folder_ / "out.json";
    // The old file is far longer than the new JSON. An exact match below proves it was replaced,
    // not overwritten in place, which would leave its tail behind.
    std::ofstream(target) << std::string(100000, 'x');
    writeDocument(document_, target.string());
    EXPECT_EQ(read(target), exportJson(document_));
    struct stat info{};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // umask can only be read by setting it, so it is set to 0 and then put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The replaced file gets the mode a newly created file would get, 0666 less the umask.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(WriteTest, LargeDocumentsGoOutInPiecesWholeOrNotAtAll) {
    // Enough paths for several pieces of the streamed SVG and JSON.
    for (int i = 0; i < 20000; ++i)
        testing::addRect(document_, i % 600, i / 600 * 3.25f, i % 600 + 2.5f, i / 600 * 3.25f + 1,
                         testing::fillOnly({doc::kFour, {0.25f, 0.5f, 0, 0.125f}, 0}));
    for (const char* name : {"big.svg", "big.json"}) {
        writeDocument(document_, (folder_ / name).string());
        // The fifth character tells the names apart: "big.svg" has 's' there and "big.json" has
        // 'j'.
        std::string whole = name[4] == 's' ? exportSvg(document_) : exportJson(document_);
        // 2u << 20 is 2 MiB, so the output is streamed in more than one piece.
        ASSERT_GT(whole.size(), 2u << 20) << name;  // more than two pieces
        EXPECT_EQ(read(folder_ / name), whole) << name;
    }
    // A failure after some pieces were written leaves the old file and no temporary.
    fs::path target = folder_ / "big.svg";
    std::string before = read(target);
    EXPECT_THROW(writeFileAtomically(target.string(),
                                     [](const Sink& sink) {
                                         // One full 1 MiB piece reaches the sink before the
                                         // failure.
                                         sink(std::string(1 << 20, 'x'));
                                         throw Error("stopped");
                                     }),
                 Error);
    EXPECT_EQ(read(target), before);
    // The two entries are big.svg and big.json, so the aborted write left no temporary file.
    EXPECT_EQ(entries(), 2u);
}

// Without cairo, output that draws through it fails with one line naming the library and the
// cause and writes nothing; SVG, JSON, our own PDF and PNG of plain paint do not need it.
TEST_F(WriteTest, DrawingWithoutCairoFailsAndWritesNothing) {
    // A gradient fill makes PDF output need cairo, and PNG output needs it for any drawing.
    auto gradient = importSvg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20pt" height="20pt" viewBox="0 0 20 20">
      <defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient></defs>
      <rect width="20" height="20" fill="url(#g)"/></svg>)svg",
                              nullptr);
    struct Library {
        const char* file;
        const char* cause;
    } libraries[] = {{"libkelvo-no-such-library.so", "cannot open shared object file"},
                     {"libz.so.1", "undefined symbol: cairo_"}};  // a library without cairo's functions
    struct Output {
        const char* name;
        const char* purpose;
    } outputs[] = {{"out.png", "PNG output"}, {"out.pdf", "PDF output of gradient paint"}};
    struct Restore {
        // The destructor resets the library choice even when an assertion ends the test early, so
        // later tests are not left without cairo.
        ~Restore() { setCairoFileForTesting(""); }
    } restore;
    for (const Output& output : outputs) std::ofstream(folder_ / output.name) << "old";
    for (const Library& library : libraries) {
        setCairoFileForTesting(library.file);
        for (const Output& output : outputs) {
            try {
                writeDocument(*gradient, (folder_ / output.name).string());
                ADD_FAILURE() << library.file << " " << output.name;
            } catch (const Error& error) {
                std::string message = error.what();
                // rfind from position 0 returns 0 only when the message starts with the purpose,
                // followed by the library file in parentheses.
                EXPECT_EQ(message.rfind(std::string(output.purpose) + " needs cairo (" + library.file + "): ", 0), 0u) << message;
                EXPECT_NE(message.find(library.cause), std::string::npos) << message;
                EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            }
            EXPECT_EQ(read(folder_ / output.name), "old");
        }
        // With the same broken library, SVG, JSON, PDF and PNG of the plain filled rectangle are
        // still written.
        for (const char* name : {"a.svg", "a.json", "a.pdf", "a.png"}) writeDocument(document_, (folder_ / name).string());
    }
    // The six entries are out.png, out.pdf and the four a.* files.
    EXPECT_EQ(entries(), 6u);
    setCairoFileForTesting("");
    // After the reset, the gradient document renders to PNG, which confirms the failures above
    // came from the library choice.
    writeDocument(*gradient, (folder_ / "out.png").string());
    EXPECT_EQ(read(folder_ / "out.png").substr(0, 4), "\x89PNG");
}

}  // namespace
}  // namespace kelvo::io
