// The dialog toolkit's item model and user actions, with a dialog built in the test.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "toolkit/toolkit.h"

namespace kelvo::toolkit {
namespace {

// Shared with the free-function callbacks below, which get only a KvItem handle and need the
// toolkit to turn it back into an Item; SetUp points it at each test's toolkit, and the
// ToolkitModal tests leave it as it was.
Toolkit* gToolkit = nullptr;
// Counts calls to countingNotifier; SetUp resets it to zero for each test.
int gNotified = 0;
// Id of the item most recently notified; SetUp does not reset it, so only compare it after a
// notification in the same test.
int32_t gLastNotified = 0;
// Installed by the fixture's add on every item except Cancel (id 2), so each user action that
// reaches a notifier shows up in the two counters.
void countingNotifier(KvItem item, KvNotifier) {
    ++gNotified;
    gLastNotified = gToolkit->item(item)->id;
}

// Stands in for the user and keeps the host's alerts.
struct AlertingDriver : Driver {
    // Every alert the toolkit raises, in order; the tests check both how many there are and their
    // text.
    std::vector<std::string> alerts;
    // Optional; when it is empty, run returns at once and the dialog is left to whatever actions
    // the test performs.
    std::function<void(Toolkit&, Dialog&)> work;
    void run(Toolkit& toolkit, Dialog& dialog) override {
        if (work) work(toolkit, dialog);
    }
    void alert(const std::string& text) override { alerts.push_back(text); }
};

// Builds a fresh dialog for each test, so changes to items, enabled flags or notifiers never carry
// over from one test to the next.
class ToolkitTest : public ::testing::Test {
protected:
    Toolkit toolkit;
    Dialog dialog;

    // The layout drives name lookup: label 100 spans y 10 to 30, and boxes 4 and 5 lie to its
    // right on that row, so "Size" names box 4 and "Size#2" names box 5.
    void SetUp() override {
        gToolkit = &toolkit;
        gNotified = 0;
        // A row "Size" with two boxes, a check box, a list, OK and Cancel.
        add(100, ItemType::textStatic, {10, 10, 60, 30}, "Size:");
        // Integer range 0 to 100: setting "250" is clamped to 100.
        Item* width = add(4, ItemType::spinEdit, {70, 10, 120, 30});
        width->minInt = 0;
        width->maxInt = 100;
        // Real range -1 to 1 with two decimals: "-7.5" is clamped to -1, while "0.125" is kept
        // whole even though only two decimals are shown.
        Item* height = add(5, ItemType::spinEdit, {130, 10, 180, 30});
        height->decimals = 2;
        height->minReal = -1;
        height->maxReal = 1;
        add(3, ItemType::checkBox, {10, 40, 100, 60}, "Preview");
        // Each entry's id is its index (0, 1, 2); the leading blanks test that choose trims the
        // texts before comparing.
        Item* list = add(60, ItemType::popupList, {10, 70, 100, 90});
        for (const char* text : {" Reset", " Wide", " Tall"}) {
            list->entries.push_back(std::make_unique<Entry>(Entry{text, static_cast<int32_t>(list->entries.size())}));
        }
        add(1, ItemType::pushButton, {200, 10, 260, 30}, "OK");
        add(2, ItemType::pushButton, {200, 40, 260, 60}, "Cancel");
    }

    // The text defaults to empty, which gives boxes and lists no caption of their own.
    Item* add(int32_t id, ItemType type, KvIntRect bounds, std::string text = "") {
        Item* item = toolkit.createItem(dialog, id, type, bounds);
        item->text = std::move(text);
        // Cancel is left without a notifier so the cancel test can check the default ending code,
        // 2.
        if (id != 2) item->notifier = countingNotifier;
        return item;
    }

    // Any ActionError thrown by the toolkit reaches the test unchanged, which is what EXPECT_THROW
    // and the try blocks rely on.
    void perform(Action::Kind kind, std::string item, std::string value = "") {
        toolkit.perform(dialog, Action::make(kind, std::move(item), std::move(value)));
    }
};

// A string of digits names an item by id, and a label names the boxes on its row in left-to-right
// order; "#n" picks the n-th box, the label's colon may be left out, and a box number past the
// row's end gives null.
TEST_F(ToolkitTest, ResolvesIdsLabelsAndLaterBoxesOfARow) {
    EXPECT_EQ(dialog.resolve("5")->id, 5);
    EXPECT_EQ(dialog.resolve("Size")->id, 4);
    EXPECT_EQ(dialog.resolve("Size:#2")->id, 5);
    EXPECT_EQ(dialog.resolve("Size #3"), nullptr);
    EXPECT_EQ(dialog.resolve("Preview")->id, 3);
    EXPECT_EQ(dialog.resolve("Cancel")->id, 2);
    EXPECT_EQ(dialog.resolve("Nothing"), nullptr);
}

// Once page membership is known, a label names only boxes that share one of its pages.
TEST_F(ToolkitTest, LabelsComeFromThePagesTheItemShowsOn) {
    // Page 1: "Size" with boxes 4 and 5; page 2: "Depth" on the same row with box 6; the list
    // 60 shows on both pages, on the row of "Depth".
    add(101, ItemType::textStatic, {10, 10, 60, 30}, "Depth:");
    add(6, ItemType::spinEdit, {70, 10, 120, 30});
    // Moves the list inside the Depth row (y 12 to 28), so only the page check can keep it from
    // being counted as Depth's second box.
    dialog.item(60)->bounds = {130, 12, 180, 28};
    // Marks the page data as already known; pagesOf maps item ids to the pages each one appears
    // on.
    dialog.pagesProbed = true;
    dialog.pageButtons = {90, 91};
    dialog.pagesOf = {{100, {1}}, {4, {1}}, {5, {1}}, {101, {2}}, {6, {2}}, {60, {1, 2}}};
    EXPECT_EQ(dialog.resolve("Depth")->id, 6);
    // Box 6 is on page 2 only, so Size's row on page 1 still has 5 as its second box.
    EXPECT_EQ(dialog.resolve("Size#2")->id, 5);
    EXPECT_EQ(dialog.resolve("Depth#2"), nullptr) << "the list of every page is not on Depth's row";
    EXPECT_EQ(dialog.labelOf(*dialog.item(6))->id, 101);
    // A list that shows on both pages gets no label, although it sits on the Depth row.
    EXPECT_EQ(dialog.labelOf(*dialog.item(60)), nullptr);
}

// The label's span, 114 to 134, overlaps both boxes (104 to 124 and 126 to 146), so it names both,
// the upper one first.
TEST_F(ToolkitTest, ALabelBesideTwoStackedBoxesNamesBoth) {
    add(102, ItemType::textStatic, {10, 114, 60, 134}, "Range");
    add(10, ItemType::spinEdit, {70, 104, 120, 124});
    add(11, ItemType::spinEdit, {70, 126, 120, 146});
    EXPECT_EQ(dialog.resolve("Range")->id, 10);
    EXPECT_EQ(dialog.resolve("Range#2")->id, 11);
    EXPECT_EQ(dialog.resolve("Size#3"), nullptr) << "rows that only touch stay apart";
}

// Starts at -1 so a test can tell whether the tracker ran at all.
int32_t gTrackedModifiers = -1;
// Reads the modifiers from the TrackEvent behind the tracker handle and marks the item pressed
// only when the pick bit is set; returning 1 tells the toolkit the event was handled.
int32_t pressingTracker(KvItem item, KvTracker tracker) {
    gTrackedModifiers = reinterpret_cast<TrackEvent*>(tracker)->modifiers;
    if (gTrackedModifiers & kModifierPick) gToolkit->item(item)->pressed = true;  // default tracking
    return 1;
}

// The first pick keeps the action's default modifiers, which the test expects to be kModifierPick;
// the tracker presses the button and the toolkit notifies a click. With modifiers 0 there is no
// press and therefore no notification.
TEST_F(ToolkitTest, PickReportsItsModifiersAndAPressBecomesAClick) {
    Item* button = add(150, ItemType::picturePushButton, {250, 10, 270, 30});
    button->tracker = pressingTracker;
    Action pick = Action::make(Action::Kind::pick, "150");
    pick.point = {12, 34};
    toolkit.perform(dialog, pick);
    EXPECT_EQ(gTrackedModifiers, kModifierPick);
    EXPECT_EQ(gLastNotified, 150) << "the tracker's default tracking makes the press a click";
    // Resets the counter so the second pick is checked by itself.
    gNotified = 0;
    pick.modifiers = 0;
    toolkit.perform(dialog, pick);
    EXPECT_EQ(gTrackedModifiers, 0);
    EXPECT_EQ(gNotified, 0) << "a handled event without a press is no click";
    // After the pick the toolkit's current track event no longer carries the pick's modifiers.
    EXPECT_EQ(toolkit.trackEvent().modifiers, 0) << "the event ends with the pick";
}

TEST_F(ToolkitTest, APlainClickReachesThePickButtonsTracker) {
    Item* button = add(150, ItemType::picturePushButton, {250, 10, 270, 30});
    button->tracker = pressingTracker;
    // Resets the sentinel, since the previous test may have left it at 0.
    gTrackedModifiers = -1;
    perform(Action::Kind::click, "150");
    EXPECT_EQ(gTrackedModifiers, 0) << "a click on the button is a press without the pick bit";
    EXPECT_EQ(gNotified, 0) << "the tracker handled it";
}

// Throws from inside a notifier; the toolkit is expected to catch the exception and pass its
// message to the driver as an alert.
void throwingNotifier(KvItem, KvNotifier) { throw std::runtime_error("preview broke"); }

TEST_F(ToolkitTest, AFailingNotifierIsReportedAndTheDialogGoesOn) {
    AlertingDriver driver;
    toolkit.setDriver(&driver);
    dialog.item(3)->notifier = throwingNotifier;
    // "Preview" resolves to check box 3, whose notifier is now the throwing one.
    perform(Action::Kind::check, "Preview");
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_NE(driver.alerts[0].find("preview broke"), std::string::npos) << driver.alerts[0];
    // The exception does not end the dialog with 1 or 2.
    EXPECT_FALSE(dialog.ended()) << "a failure is neither OK nor Cancel";
}

TEST_F(ToolkitTest, UserValuesAreClampedThenNotified) {
    perform(Action::Kind::setValue, "Size", "250");
    EXPECT_EQ(dialog.item(4)->intValue, 100);
    perform(Action::Kind::setValue, "Size#2", "-7.5");
    EXPECT_FLOAT_EQ(dialog.item(5)->realValue, -1.0f);
    perform(Action::Kind::setValue, "Size#2", "0.125");
    EXPECT_FLOAT_EQ(dialog.item(5)->realValue, 0.125f) << "values keep more than the decimals shown";
    // All three setValue actions notify, including the two whose values were clamped.
    EXPECT_EQ(gNotified, 3);
}

// Each bad action must throw ActionError before it changes or notifies anything: a disabled box,
// text that is not a number, "nan", an entry that does not exist, check on a list, and an unknown
// name.
TEST_F(ToolkitTest, ActionsOnBadItemsAreRefusedWithoutChange) {
    dialog.item(4)->enabled = false;
    EXPECT_THROW(perform(Action::Kind::setValue, "Size", "5"), ActionError);
    EXPECT_THROW(perform(Action::Kind::setValue, "Size#2", "abc"), ActionError);
    EXPECT_THROW(perform(Action::Kind::setValue, "Size#2", "nan"), ActionError);
    EXPECT_THROW(perform(Action::Kind::choose, "60", "Huge"), ActionError);
    EXPECT_THROW(perform(Action::Kind::check, "60"), ActionError);
    EXPECT_THROW(perform(Action::Kind::click, "Missing"), ActionError);
    EXPECT_EQ(gNotified, 0);
    // Box 4 keeps its initial 0 because the disabled refusal happened first.
    EXPECT_EQ(dialog.item(4)->intValue, 0);
}

// An entry can be chosen by its text, compared after trimming blanks on both sides, or by an index
// written in digits.
TEST_F(ToolkitTest, ChoosesEntriesByIndexOrTextWithOptionalBlank) {
    perform(Action::Kind::choose, "60", "Tall");
    EXPECT_EQ(dialog.item(60)->activeEntry()->id, 2);
    perform(Action::Kind::choose, "60", " Wide");
    EXPECT_EQ(dialog.item(60)->activeEntry()->id, 1);
    perform(Action::Kind::choose, "60", "Wide ");
    EXPECT_EQ(dialog.item(60)->activeEntry()->id, 1) << "blanks around the text do not matter";
    perform(Action::Kind::choose, "60", "0");
    EXPECT_EQ(dialog.item(60)->activeEntry()->id, 0);
}

// Matching ignores case, the colon and the blank before "#n", and a check box's trailing bracket
// tag; when several items match loosely, typing one of them exactly still picks it.
TEST_F(ToolkitTest, NamesMatchLooselyWhenOnlyOneItemMatches) {
    add(101, ItemType::textStatic, {10, 100, 60, 120}, "Shift (p)");
    add(6, ItemType::spinEdit, {70, 100, 120, 120});
    add(7, ItemType::checkBox, {10, 130, 100, 150}, "Shift [R]");
    add(8, ItemType::checkBox, {10, 160, 100, 180}, "Swatch  [R]");
    struct Case {
        const char* name;
        // Expects resolve to return null.
        int32_t id;             // 0: refused
        // Must appear somewhere in the problem text; an empty reason matches any text, including
        // none.
        const char* reason;     // part of the refusal
    } cases[] = {
        {"size", 4, ""},
        {"SIZE #2", 5, ""},
        {"swatch", 8, ""},
        {"preview:", 3, ""},
        {"Shift (p)", 6, ""},  // typed exactly: no doubt
        {"shift", 0, "\"shift\" names several items: \"Shift [R]\" and \"Shift (p)\""},
        {"Sise", 0, "did you mean \"Size\"?"},
        {"size #3", 0, "row \"Size\" has no box #3"},
        {"Zebra", 0, "no item \"Zebra\" in the dialog"},
        {"77", 0, "no item with id 77"},
    };
    for (const Case& c : cases) {
        std::string problem;
        Item* found = dialog.resolve(c.name, &problem);
        EXPECT_EQ(found != nullptr ? found->id : 0, c.id) << c.name;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
    }
    // Through perform, the "no item" message and the spelling suggestion are joined with "; " into
    // one ActionError.
    try {
        perform(Action::Kind::setValue, "Sise", "3");
        ADD_FAILURE() << "an unknown name is refused";
    } catch (const ActionError& refused) {
        EXPECT_STREQ(refused.what(), "no item \"Sise\" in the dialog; did you mean \"Size\"?");
    }
}

// Passing a kind limits matching to items of that kind: "shift" is ambiguous with ItemKind::any
// but unique for a value box or a check box, and a refusal names the actions that do fit the item
// it found.
TEST_F(ToolkitTest, EachActionNamesOnlyItsKindOfItem) {
    add(101, ItemType::textStatic, {10, 100, 60, 120}, "Shift (p)");
    add(6, ItemType::spinEdit, {70, 100, 120, 120});
    add(7, ItemType::checkBox, {10, 130, 100, 150}, "Shift [R]");
    add(8, ItemType::checkBox, {10, 160, 100, 180}, "Start [R]");
    add(102, ItemType::textStatic, {10, 190, 60, 210}, "Start point");
    add(9, ItemType::spinEdit, {70, 190, 120, 210});
    struct Case {
        const char* name;
        ItemKind kind;
        int32_t id;          // 0: refused
        // Compared in full; an empty string means resolve must leave the problem text empty.
        const char* reason;  // the refusal, whole
    } cases[] = {
        {"shift", ItemKind::valueBox, 6, ""},
        {"shift", ItemKind::checkBox, 7, ""},
        {"shift", ItemKind::any, 0, "\"shift\" names several items: \"Shift [R]\" and \"Shift (p)\" (type one exactly)"},
        {"start", ItemKind::valueBox, 0, "\"Start [R]\" is a check box (--check, --uncheck); did you mean \"Start point\"?"},
        {"start point", ItemKind::checkBox, 0, "\"Start point\" is a value box (--set)"},
        {"start", ItemKind::list, 0, "\"Start [R]\" is a check box (--check, --uncheck)"},
    };
    for (const Case& c : cases) {
        std::string problem;
        Item* found = dialog.resolve(c.name, &problem, c.kind);
        EXPECT_EQ(found != nullptr ? found->id : 0, c.id) << c.name;
        EXPECT_EQ(problem, c.reason) << c.name;
    }
    // By id the kind is checked when the action happens; the value is left alone.
    EXPECT_THROW(perform(Action::Kind::setValue, "8", "1"), ActionError);
    EXPECT_FALSE(dialog.item(8)->boolValue);
}

TEST_F(ToolkitTest, ListsAreNamedByTheirFirstEntryAndAnEntryAloneFindsItsList) {
    // Entries get ids equal to their index, and the list sits at x 10 to 100 with a height of 20
    // from top.
    auto list = [&](int32_t id, int32_t top, std::initializer_list<const char*> entries) {
        Item* item = add(id, ItemType::popupList, {10, top, 100, top + 20});
        for (const char* text : entries)
            item->entries.push_back(std::make_unique<Entry>(Entry{text, static_cast<int32_t>(item->entries.size())}));
        return item;
    };
    Item* shape = list(61, 100, {"Shape options", "Oval", "Box"});
    Item* colour = list(62, 130, {"Colour options", "Red", "Box"});
    EXPECT_EQ(dialog.nameOf(*shape), "Shape options");
    EXPECT_EQ(dialog.resolve("shape options", nullptr, ItemKind::list), shape);

    // With no item name, the value alone chooses the one list that has a matching entry; "oval"
    // matches Shape's entry 1 loosely.
    perform(Action::Kind::choose, "", "oval");
    EXPECT_EQ(shape->selected, 1);
    perform(Action::Kind::choose, "Colour options", "Box");
    EXPECT_EQ(colour->selected, 2);
    try {
        // "Box" is an entry of both lists, so an empty item name is ambiguous and the refusal asks
        // for LIST=ENTRY.
        perform(Action::Kind::choose, "", "Box");
        ADD_FAILURE() << "an entry of two lists is refused";
    } catch (const ActionError& refused) {
        EXPECT_STREQ(refused.what(), "\"Box\" is an entry of several lists: \"Shape options\" and \"Colour options\" "
                                     "(--choose LIST=ENTRY)");
    }
    // An entry that no list contains is also refused.
    EXPECT_THROW(perform(Action::Kind::choose, "", "Square"), ActionError);
}

// For every item, nameOf must return a string that resolve maps back to that same item; where no
// unique label exists, the name falls back to the id in digits.
TEST_F(ToolkitTest, EveryItemHasANameThatResolvesToIt) {
    add(8, ItemType::checkBox, {10, 160, 100, 180}, "Preview");  // a second "Preview": only its id names it
    std::map<int32_t, std::string> expected{{4, "Size:"}, {5, "Size: #2"}, {3, "Preview"}, {8, "8"},
                                            {60, "60"}, {1, "OK"}, {100, "100"}};  // labels keep their colon: "Size:"
    for (const auto& [id, name] : expected) {
        EXPECT_EQ(dialog.nameOf(*dialog.item(id)), name);
        EXPECT_EQ(dialog.resolve(name), dialog.item(id)) << name;
    }
}

TEST_F(ToolkitTest, EntriesMatchLooselyAndRefusalsSayWhatExists) {
    Item* list = dialog.item(60);
    // Adding "Tall (R)" as id 3 makes the loose "tall" ambiguous and widens the index range in the
    // refusal to 0 to 3.
    list->entries.push_back(std::make_unique<Entry>(Entry{" Tall (R)", 3}));
    perform(Action::Kind::choose, "60", "wide");
    EXPECT_EQ(list->activeEntry()->id, 1);
    Action preset = Action::make(Action::Kind::choose, "", "RESET");
    // A preset action carries no item name; the test expects list 60 to take the chosen entry.
    preset.presetList = true;
    toolkit.perform(dialog, preset);
    EXPECT_EQ(list->activeEntry()->id, 0);
    struct Case {
        const char* value;
        const char* refusal;
    } cases[] = {
        {"tall", "\"tall\" names several entries of list \"60\": \"Tall\" and \"Tall (R)\""},
        {"4", "no entry 4 in list \"60\" (entries 0 to 3)"},
        {"Wade", "no entry \"Wade\" in list \"60\"; did you mean \"Wide\"?"},
    };
    for (const Case& c : cases) {
        try {
            perform(Action::Kind::choose, "60", c.value);
            ADD_FAILURE() << c.value << " is refused";
        } catch (const ActionError& refused) {
            EXPECT_STREQ(refused.what(), c.refusal);
        }
    }
    // A preset name that is not in the list is refused with its own message, and list 60 keeps
    // entry 0.
    preset.value = "Preset 5";
    EXPECT_THROW(toolkit.perform(dialog, preset), ActionError);
    try {
        toolkit.perform(dialog, preset);
    } catch (const ActionError& refused) {
        EXPECT_STREQ(refused.what(), "no entry \"Preset 5\" in the preset list");
    }
    EXPECT_EQ(list->activeEntry()->id, 0);
}

// Only items 1 and 2 end the dialog; an OK that is disabled and has no notifier still ends it with
// 1.
TEST_F(ToolkitTest, OnlyItemsOneAndTwoEndTheDialogAndADisabledOkStillConfirms) {
    dialog.item(4)->notifier = nullptr;
    perform(Action::Kind::setValue, "4", "3");
    EXPECT_FALSE(dialog.ended());
    dialog.item(1)->enabled = false;
    dialog.item(1)->notifier = nullptr;
    // The ok action names no item, yet it ends the dialog with item 1.
    toolkit.perform(dialog, Action::make(Action::Kind::ok, "", ""));
    EXPECT_EQ(dialog.endedWith, 1);
}

TEST_F(ToolkitTest, CancelWithoutNotifierEndsWithTwo) {
    // Cancel has no notifier (see add), and the dialog ends with 2.
    toolkit.perform(dialog, Action::make(Action::Kind::cancel, "", ""));
    EXPECT_EQ(dialog.endedWith, 2);
}

TEST(ToolkitModal, MissingResourceCannotOpen) {
    Toolkit toolkit;
    // With no resource, modal returns 0 without opening anything.
    EXPECT_EQ(toolkit.modal(nullptr, "Nothing", 16100, nullptr, nullptr), 0);
}

// While the dialog is open, an item's handle resolves to an Item; once modal returns, the same
// handle resolves to nothing.
TEST(ToolkitModal, HandlesDieWithTheDialog) {
    Toolkit toolkit;
    std::ostringstream out, err;
    HeadlessDriver driver(out, err);
    toolkit.setDriver(&driver);
    DialogResource resource{"Probe", 100, 100, {{1, ItemType::pushButton, {0, 0, 10, 10}, "OK"}}};
    KvItem seen = nullptr;
    // HeadlessDriver calls inspect while the dialog is open, which is the only point where its
    // items exist.
    driver.inspect = [&](Dialog& dialog) {
        seen = dialog.item(1)->handle();
        EXPECT_NE(toolkit.item(seen), nullptr);
    };
    EXPECT_EQ(toolkit.modal(&resource, "Probe", 1, nullptr, nullptr), 1);
    EXPECT_EQ(toolkit.item(seen), nullptr);
    // A later dialog's items, wherever they are allocated, never answer to the old handle.
    KvItem later = nullptr;
    driver.inspect = [&](Dialog& dialog) {
        later = dialog.item(1)->handle();
        EXPECT_EQ(toolkit.item(seen), nullptr);
        // The old item handle must not be accepted as a dialog handle either.
        EXPECT_EQ(toolkit.dialog(reinterpret_cast<KvDialog>(seen)), nullptr);
    };
    EXPECT_EQ(toolkit.modal(&resource, "Probe", 1, nullptr, nullptr), 1);
    EXPECT_NE(later, seen);
}

// An init callback that fails makes modal return 0 and raise one alert through the driver.
KvResult failingInit(KvDialog) { return kResultFailure; }

TEST(ToolkitModal, ADialogThatCannotSetUpIsReported) {
    Toolkit toolkit;
    AlertingDriver driver;
    toolkit.setDriver(&driver);
    DialogResource resource{"Probe", 100, 100, {{1, ItemType::pushButton, {0, 0, 10, 10}, "OK"}}};
    EXPECT_EQ(toolkit.modal(&resource, "Probe", 1, failingInit, nullptr), 0);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_NE(driver.alerts[0].find("could not open"), std::string::npos) << driver.alerts[0];
}

}  // namespace
}  // namespace kelvo::toolkit
