// The Snippets screen: search, the add card's guard, and the editor sheet's
// save, which never loses a snippet to a cue that is blank or taken.
#include "app/SessionFakes.h"
#include "text/Snippets.h"
#include "ui/screens/snippets/SnippetsScreenModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QStringList cues(const QList<Snippet>& list)
{
    QStringList out;
    for (const Snippet& s : list)
        out.append(s.trigger);
    return out;
}

class SnippetsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearDataFolder();
        Snippets::save({
            {"my calendar", "https://cal.example/me"},
            {"sig", "Best,\nAnna"},
            {"Intro", "Hi, I'm Anna from the Kubernetes team."},
        });
    }
};

} // namespace

TEST_F(SnippetsScreen, SearchesCueAndExpansionIgnoringCase)
{
    SnippetsScreenModel screen;
    QAbstractItemModelTester tester(&screen, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(screen.total(), 3);
    const struct {
        QString search;
        QStringList shown;
    } cases[] = {
        {"", {"my calendar", "sig", "Intro"}},
        {"  INTRO\t", {"Intro"}},
        {"anna", {"sig", "Intro"}},
        {"kubernetes team", {"Intro"}},
        {"nothing like it", {}},
        {"\n", {"sig"}}, // line breaks are not trimmed from the query
    };
    for (const auto& c : cases) {
        screen.setSearch(c.search);
        QStringList shown;
        for (int r = 0; r < screen.rowCount(); ++r)
            shown.append(screen.data(screen.index(r), SnippetsScreenModel::TriggerRole).toString());
        EXPECT_EQ(shown, c.shown) << c.search.toStdString();
        EXPECT_EQ(screen.total(), 3) << "the count line counts every snippet";
    }
}

TEST_F(SnippetsScreen, AddStoresOnlyWhatItCan)
{
    const struct {
        QString cue;
        QString expansion;
        bool storable;
    } cases[] = {
        {"  sign off ", "Cheers", true},
        {"x", "\n\n", true},        // an expansion of line breaks is content
        {"x", "  \t ", false},
        {"\n\n", "kept text", false}, // no visible character in the cue
        {" \t", "kept text", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnippetsScreenModel::canStore(c.cue, c.expansion), c.storable) << c.cue.toStdString();

    SnippetsScreenModel screen;
    EXPECT_FALSE(screen.add("\n\n", "kept text"));
    EXPECT_EQ(Snippets::load().size(), 3);
    EXPECT_TRUE(screen.add("  sign off ", "Cheers"));
    EXPECT_EQ(cues(Snippets::load()), QStringList({"my calendar", "sig", "Intro", "sign off"}));
    // The same cue in other letters replaces the old snippet, at the end.
    EXPECT_TRUE(screen.add("MY CALENDAR", "new link"));
    EXPECT_EQ(cues(Snippets::load()), QStringList({"sig", "Intro", "sign off", "MY CALENDAR"}));
    EXPECT_EQ(screen.total(), 4);
    screen.remove("sig");
    EXPECT_EQ(screen.total(), 3);
}

// A deleted snippet takes only its own row out: the rows around it stay, so
// the list keeps its place and the keyboard the row it moves on to.
TEST_F(SnippetsScreen, DeleteTakesOutOnlyItsRow)
{
    SnippetsScreenModel screen;
    QAbstractItemModelTester tester(&screen, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&screen, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&screen, &QAbstractItemModel::rowsRemoved);
    QSignalSpy counts(&screen, &SnippetsScreenModel::countChanged);
    screen.remove("SIG");
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(1).toInt(), 1);
    EXPECT_EQ(removed.first().at(2).toInt(), 1);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(screen.total(), 2);
    EXPECT_EQ(screen.data(screen.index(1), SnippetsScreenModel::TriggerRole).toString(), "Intro");

    // Under a search, a snippet that is not shown goes without a row.
    screen.setSearch("intro");
    removed.clear();
    screen.remove("my calendar");
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(screen.total(), 1);
    EXPECT_EQ(screen.count(), 1);
}

TEST_F(SnippetsScreen, EditorSavesInPlaceOfTheOldSnippet)
{
    SnippetEditor editor;
    editor.setOriginal("sig");
    editor.setTrigger("signature");
    editor.setExpansion("Best,\nAnna B.");
    ASSERT_TRUE(editor.save());
    const QList<Snippet> list = Snippets::load();
    EXPECT_EQ(cues(list), QStringList({"my calendar", "Intro", "signature"}));
    EXPECT_EQ(list.last().expansion, "Best,\nAnna B.");

    // Unchanged cue: saved, and moved to the end.
    SnippetEditor same;
    same.setOriginal("my calendar");
    same.setTrigger("my calendar");
    same.setExpansion("https://cal.example/anna");
    ASSERT_TRUE(same.save());
    EXPECT_EQ(cues(Snippets::load()), QStringList({"Intro", "signature", "my calendar"}));
}

TEST_F(SnippetsScreen, EditorRefusesABlankOrTakenCue)
{
    SnippetEditor blank;
    blank.setOriginal("sig");
    blank.setTrigger("\n \n");
    blank.setExpansion("Best");
    EXPECT_FALSE(blank.canSave());
    EXPECT_FALSE(blank.save());

    SnippetEditor taken;
    taken.setOriginal("sig");
    taken.setTrigger(" intro ");
    taken.setExpansion("overwrites?");
    EXPECT_TRUE(taken.canSave());
    EXPECT_FALSE(taken.save());
    EXPECT_TRUE(taken.problem().contains("Intro")) << taken.problem().toStdString();
    const QList<Snippet> list = Snippets::load();
    ASSERT_EQ(cues(list), QStringList({"my calendar", "sig", "Intro"})) << "nothing was touched";
    EXPECT_EQ(list[2].expansion, "Hi, I'm Anna from the Kubernetes team.");
    taken.setTrigger("intro two");
    EXPECT_TRUE(taken.problem().isEmpty());
}
