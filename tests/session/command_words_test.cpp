// The one table of dialog actions: every action a person can take on any item of the five
// filters' dialogs becomes command-line words that read back as the same action, and the
// dialog's JSON for the page describes each item as the toolkit holds it.
#include "session/command_words.h"

#include <gtest/gtest.h>

#include <sstream>

#include "session/dialog_json.h"
#include "session/session.h"

namespace kelvo::session {
namespace {

using toolkit::Action;
using toolkit::ItemType;
using Kind = Action::Kind;

// Every action that fits the item, as the page would send it.
std::vector<Action> actionsFor(const toolkit::Item& item) {
    // Checks that every action a person can take on a filter dialog survives a round trip through
    // command-line words. actionsFor builds each action that fits an item, as the page would send
    // it. The main test opens each of the five filters' dialogs through a headless driver and
    // turns every action into words with commandWords. It reads the words back with readAction and
    // checks that the kind, item, value and picked point survive, where a pick without modifiers
    // reads back as a click. Two further tests check page action names and the exact messages for
    // malformed operands, and that dialogJson reports each item's type, state and value as the
    // toolkit holds them.
    const std::string id = std::to_string(item.id);
    switch (item.type) {
    // The two values cover a fractional number and a negative one.
    case ItemType::spinEdit: return {Action::make(Kind::setValue, id, "12.5"), Action::make(Kind::setValue, id, "-3")};
    case ItemType::checkBox: return {Action::make(Kind::check, id), Action::make(Kind::uncheck, id)};
    case ItemType::popupList: {
        std::vector<Action> actions;
        // One choose action is made for each entry index, so a popup list with no entries gives no
        // actions.
        for (std::size_t i = 0; i < item.entries.size(); ++i) actions.push_back(Action::make(Kind::choose, id, std::to_string(i)));
        return actions;
    }
    case ItemType::pushButton: return {Action::make(Kind::click, id)};
    case ItemType::picturePushButton: {
        Action pick = Action::make(Kind::pick, id);
        // A pick with the pick modifier carries a pixel point. A pick with no modifiers is made as
        // well because it reads back as a plain click.
        pick.point = KvIntPoint{137, 411};
        pick.modifiers = kModifierPick;
        Action plain = Action::make(Kind::pick, id);
        plain.modifiers = 0;
        return {pick, plain};
    }
    // Items of other types take no actions and are skipped.
    default: return {};
    }
}

Action readBack(const std::vector<std::string>& words) {
    std::size_t next = 1;
    // The first word selects the action, and each time the callback is called it hands over the
    // next word. words.at throws if the reader asks for a word that does not exist.
    std::optional<Action> action = readAction(words.at(0), [&] { return words.at(next++); });
    EXPECT_TRUE(action.has_value()) << words[0];
    // Reading has to use every word, no more and no fewer. A reader that stops early leaves next
    // below the word count.
    EXPECT_EQ(next, words.size()) << "every word is read";
    // A failed read returns a default Action, so the checks that follow fail without stopping the
    // loop.
    return action.value_or(Action{});
}

TEST(CommandWords, EveryActionOfEveryFilterRoundTrips) {
    std::ostringstream out, err;
    toolkit::HeadlessDriver driver(out, err);
    Session session(KELVO_BUILD_DIR, driver, err);
    session.startAll();
    ASSERT_EQ(session.filters().size(), 5u);
    host::View view;
    view.zoom = 2.5f;
    view.center = {100, 700};
    std::size_t checked = 0;
    for (host::FilterRecord* filter : session.filters()) {
        // A cancel is queued for each filter, so its dialog closes after inspect has run and the
        // session moves on to the next filter.
        driver.addScript({Action::make(Kind::cancel)});
        driver.inspect = [&](toolkit::Dialog& dialog) {
            for (const auto& item : dialog.items) {
                for (const Action& action : actionsFor(*item)) {
                    const std::vector<std::string> words = commandWords(dialog, action, view);
                    ASSERT_FALSE(words.empty());
                    const Action back = readBack(words);
                    const bool plainClick = action.kind == Kind::pick && action.modifiers == 0;
                    EXPECT_EQ(back.kind, plainClick ? Kind::click : action.kind) << filter->name << " " << words[0];
                    // The Tumble and Shuffle push buttons become a single flag of their own, with
                    // no item id, and read back with the button's text as their item.
                    if (!item->text.empty() && (item->text == "Tumble" || item->text == "Shuffle") &&
                        item->type == ItemType::pushButton) {
                        EXPECT_EQ(words, std::vector<std::string>{item->text == "Tumble" ? "--tumble" : "--shuffle"});
                        EXPECT_EQ(back.item, item->text);
                    } else {
                        EXPECT_EQ(back.item, action.item) << filter->name << " " << words[0];
                        EXPECT_EQ(back.value, action.value);
                    }
                    if (action.kind == Kind::pick && !plainClick) {
                        ASSERT_TRUE(back.artworkPoint);
                        // The artwork point read back is mapped through the same view (zoom 2.5,
                        // centre 100, 700) and has to land on the pixel the pick was made at.
                        KvIntPoint pixel = view.toPixel({back.artworkPoint->first, back.artworkPoint->second});
                        EXPECT_EQ(pixel.x, action.point.x);
                        EXPECT_EQ(pixel.y, action.point.y);
                    }
                    ++checked;
                }
            }
        };
        session.runFilter(*filter);
    }
    // The lower bound fails the test if the dialogs were never inspected or offered too few items.
    EXPECT_GT(checked, 200u);
}

TEST(CommandWords, PageNamesAndMalformedWords) {
    for (const ActionWord& row : actionWords())
        if (!row.page.empty()) {
            // Each page name in the table has to map back to the kind in the same row.
            EXPECT_EQ(pageAction(row.page), row.kind);
        }
    EXPECT_FALSE(pageAction("tumble"));
    // --seed is not a dialog action, so reading it returns nothing rather than throwing.
    EXPECT_FALSE(readAction("--seed", [] { return std::string("1"); }));
    struct Bad {
        const char* word;
        const char* operand;
        const char* message;
    } cases[] = {
        {"--set", "=5", "--set needs ITEM=VALUE, not \"=5\""},
        {"--set", "Teeth", "--set needs ITEM=VALUE, not \"Teeth\""},
        {"--pick", "150=1", "--pick needs ITEM=X,Y, not \"150=1\""},
        {"--pick", "150=x,2", "--pick: \"x\" is not a number"},
        {"--pick", "150=1e39,2", "--pick: the point \"1e39,2\" is too large"},
    };
    for (const Bad& bad : cases) {
        try {
            readAction(bad.word, [&] { return std::string(bad.operand); });
            ADD_FAILURE() << bad.word << " " << bad.operand;
        } catch (const Error& error) {
            // The whole message is compared, so its wording is part of what this test checks.
            EXPECT_STREQ(error.what(), bad.message);
        }
    }
}

TEST(DialogJson, DescribesEachItemAsTheToolkitHoldsIt) {
    std::ostringstream out, err;
    toolkit::HeadlessDriver driver(out, err);
    Session session(KELVO_BUILD_DIR, driver, err);
    host::FilterRecord* filter = session.filter("volutia");
    ASSERT_NE(filter, nullptr);
    driver.addScript({Action::make(Kind::cancel)});
    driver.inspect = [&](toolkit::Dialog& dialog) {
        nlohmann::json json = dialogJson(dialog);
        EXPECT_EQ(json["title"], dialog.title);
        // Items are matched by position, so the JSON has to list them in the dialog's order.
        ASSERT_EQ(json["items"].size(), dialog.items.size());
        for (std::size_t i = 0; i < dialog.items.size(); ++i) {
            const toolkit::Item& item = *dialog.items[i];
            const nlohmann::json& shown = json["items"][i];
            EXPECT_EQ(shown["type"], typeName(item.type));
            EXPECT_EQ(shown["enabled"], item.enabled);
            if (item.type == ItemType::spinEdit) {
                // A spin edit reports the text it shows rather than its raw number.
                EXPECT_EQ(shown["shown"], item.valueText());
            }
            if (item.type == ItemType::popupList) {
                EXPECT_EQ(shown["entries"].size(), item.entries.size());
            }
        }
    };
    session.runFilter(*filter);
    // typeLabel is the readable label for a type, separate from the typeName used in the JSON.
    EXPECT_STREQ(typeLabel(ItemType::spinEdit), "spin edit");
}

}  // namespace
}  // namespace kelvo::session
