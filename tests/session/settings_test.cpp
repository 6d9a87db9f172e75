// Saved filter settings: kept and read back, and a bad file ignored with a warning, never a crash
// or a record of the wrong size handed to a filter.
#include "session/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "session/session.h"

namespace kelvo::session {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named by the process id under the temp directory, and the store's file
// sits in a "kelvo" subfolder so that one test can take write permission off that subfolder alone.
class SettingsTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("kelvo-settings-" + std::to_string(::getpid()));
    fs::path file = folder / "kelvo" / "settings.json";
    void SetUp() override { fs::create_directories(file.parent_path()); }
    void TearDown() override {
        // Write permission is added back before removal, because the unwritable-folder test strips
        // it and remove_all could not delete the file inside otherwise.
        fs::permissions(folder / "kelvo", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    void write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(SettingsTest, KeepsLastAndNamedRecordsByteForByte) {
    SettingsStore store(file);
    // The explicit length of 11 keeps the leading zero byte, which the C-string constructor would
    // stop at, so the record checks that zero and high bytes come back unchanged after save and
    // load.
    const std::string record("\x00\x01\xff tessivo", 11);
    store.setLast("KV07_Tessivo", record);
    store.setNamed("KV07_Tessivo", "Dense", "\x7f\x80");
    store.save();
    SettingsStore again(file);
    std::vector<std::string> warnings;
    again.load(&warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(again.last("KV07_Tessivo"), record);
    EXPECT_EQ(again.named("KV07_Tessivo", "Dense"), std::string("\x7f\x80"));
    EXPECT_EQ(again.names("KV07_Tessivo"), std::vector<std::string>{"Dense"});
    // The second remove of the same name finds nothing and returns false.
    EXPECT_TRUE(again.remove("KV07_Tessivo", "Dense"));
    EXPECT_FALSE(again.remove("KV07_Tessivo", "Dense"));
}

// Each case loads one bad file and must give exactly one warning naming the reason, and must leave
// the filter table empty, so nothing from a bad file is kept.
TEST_F(SettingsTest, ABadFileIsIgnoredWithOneWarning) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"{not json", "cannot be read"},
        {R"({"format": "kelvo-settings", "version": 2, "filters": {}})", "another version"},
        {R"({"format": "other"})", "not a settings file"},
        {R"({"format": "kelvo-settings", "version": 1, "filters": {"KV07_Tessivo": {"last": "0g"}}})", "damaged"},
        {R"({"format": "kelvo-settings", "version": 1, "filters": {"KV07_Tessivo": {"named": []}}})", "not an object"},
    };
    for (const auto& c : cases) {
        write(c.text);
        SettingsStore store(file);
        std::vector<std::string> warnings;
        store.load(&warnings);
        // ASSERT ends this case before warnings[0] is read if no warning came.
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
        EXPECT_TRUE(store.filters().empty());
    }
    // A file that does not exist is not an error: load gives no warning for it.
    SettingsStore missing(folder / "none.json");
    std::vector<std::string> warnings;
    missing.load(&warnings);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsTest, AnUnwritableFolderIsAnErrorAndTheOldFileStays) {
    write(R"({"format": "kelvo-settings", "version": 1, "filters": {}})");
    // With write removed for every class on the folder, save cannot put a new file there.
    fs::permissions(folder / "kelvo", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    SettingsStore store(file);
    store.setLast("KV07_Ravelo", "x");
    if (::geteuid() != 0) {  // root writes anywhere
        EXPECT_ANY_THROW(store.save());
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // The file still holds exactly the text written before, so a failed save leaves the old
        // contents in place.
        EXPECT_EQ(text.str(), R"({"format": "kelvo-settings", "version": 1, "filters": {}})");
    }
}

// A record reaches the session as hex text; "0011" is two bytes, not the filter's size, and "xyz"
// is not a record at all, and both throw Error.
TEST(Records, ARecordOfAnotherSizeIsRefusedAndTheDrawsStay) {
    std::ostringstream out, err;
    toolkit::HeadlessDriver driver(out, err);
    Session session(KELVO_BUILD_DIR, driver, err);
    host::FilterRecord* filter = session.filter("ravelo");
    ASSERT_NE(filter, nullptr);
    session.host().seed(9);
    // A fresh Random seeded with 9 gives the value the host's generator must still give first, so
    // the refused record must not have drawn from it.
    const float first = host::Random(9).draw();
    EXPECT_THROW(session.useRecord(*filter, "0011"), Error);
    EXPECT_EQ(session.host().random().draw(), first) << "the filter's unseen first dialog draws nothing the run sees";
    EXPECT_THROW(session.useRecord(*filter, "xyz"), Error);
    // Its own record, as the last use left it, is taken.
    std::optional<std::string> own = recordOf(session.host(), *filter);
    ASSERT_TRUE(own);
    // Round trip: the filter's own record, turned to hex and used again, leaves its record as it
    // was.
    session.useRecord(*filter, toHex(*own));
    EXPECT_EQ(recordOf(session.host(), *filter), own);
}

}  // namespace
}  // namespace kelvo::session
