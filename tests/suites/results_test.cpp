// The host's one choke point for failures: every failing suite call, whichever suite, and
// every failure a suite function cannot return, reaches the observer once, with its code.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "suites/host.h"
#include "suites/results.h"

namespace kelvo::host {
namespace {

// A global, because the observer is a plain function taking a code and a text. record keeps only
// the code.
std::vector<KvResult> gSeen;
void record(KvResult code, const char*) { gSeen.push_back(code); }

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        // Installs record for this test and keeps the observer it replaces. TearDown puts that one
        // back, so other tests are unaffected.
        previous_ = setResultObserver(record);
    }
    void TearDown() override { setResultObserver(previous_); }

    // Fails the test if acquisition does not return kResultOk.
    template <class Suite>
    const Suite* acquire(const char* name, int32_t version) {
        const void* suite = nullptr;
        EXPECT_EQ(host.acquire(name, version, &suite), kResultOk) << name;
        return static_cast<const Suite*>(suite);
    }

    Host host;

private:
    ResultObserver previous_ = nullptr;
};

TEST_F(ResultsTest, EveryFailingSuiteCallPassesOnceAndSuccessesDoNot) {
    auto* art = acquire<KvArtSuite>(kKvArtSuite, kKvArtSuiteVersion);
    auto* dialog = acquire<KvDialogSuite>(kKvDialogSuite, kKvDialogSuiteVersion);
    auto* item = acquire<KvItemSuite>(kKvItemSuite, kKvItemSuiteVersion);
    auto* entry = acquire<KvEntrySuite>(kKvEntrySuite, kKvEntrySuiteVersion);

    KvArtHandle path = nullptr;
    ASSERT_EQ(art->newArt(kArtKindPath, kPlaceAboveAll, nullptr, &path), kResultOk);
    // A successful call reaches the observer not at all.
    EXPECT_TRUE(gSeen.empty());

    int16_t kind = 0;
    // Each of these five failures must reach the observer exactly once, in call order, whichever
    // suite fails.
    EXPECT_EQ(art->getArtKind(nullptr, &kind), kResultBadHandle);          // a document suite
    EXPECT_EQ(dialog->setSize(nullptr, 10, 10), kResultBadHandle);         // a dialog suite, unguarded
    EXPECT_EQ(item->enable(nullptr, 1), kResultBadHandle);                 // through withItem
    EXPECT_EQ(entry->setText(nullptr, "x"), kResultBadHandle);
    // A valid handle with a null out-parameter fails as a bad parameter instead.
    EXPECT_EQ(art->getArtKind(path, nullptr), kResultBadParameter);
    EXPECT_EQ(gSeen, (std::vector<KvResult>{kResultBadHandle, kResultBadHandle, kResultBadHandle, kResultBadHandle,
                                            kResultBadParameter}));
}

TEST_F(ResultsTest, ExceptionsBecomeCodesThatPass) {
    // guarded turns a thrown runtime_error into kResultFailure and bad_alloc into
    // kResultOutOfMemory, and the observer sees both codes.
    EXPECT_EQ(guarded([]() -> KvResult { throw std::runtime_error("boom"); }), kResultFailure);
    EXPECT_EQ(guarded([]() -> KvResult { throw std::bad_alloc(); }), kResultOutOfMemory);
    EXPECT_EQ(gSeen, (std::vector<KvResult>{kResultFailure, kResultOutOfMemory}));
}

TEST(ResultText, FourCharacterCodesReadAsText) {
    EXPECT_EQ(resultText(kResultBadHandle), "'HNDL'");
    // kResultOutOfMemory is not read as four characters, so it prints as the decimal -108.
    EXPECT_EQ(resultText(kResultOutOfMemory), "-108");
    EXPECT_EQ(resultText(0x41420001), std::to_string(0x41420001));  // a control byte: a number
}

}  // namespace
}  // namespace kelvo::host
