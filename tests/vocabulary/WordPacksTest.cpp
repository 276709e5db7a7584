#include "vocabulary/WordPacks.h"

#include "vocabulary/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

VocabTerm user(const char* spelling, QStringList variants = {})
{
    return {QString::fromUtf8(spelling), variants, QStringLiteral("manual"), 0, 0};
}

const VocabTerm* find(const QList<VocabTerm>& list, const char* spelling)
{
    for (const VocabTerm& t : list) {
        if (t.term == QString::fromUtf8(spelling))
            return &t;
    }
    return nullptr;
}

} // namespace

TEST(WordPacks, TheFivePacks)
{
    const struct {
        const char* id;
        int lines;
        int withVariants;
        const char* first;
        const char* last;
    } expected[] = {
        {"msp", 165, 36, "ThreatLocker", "Ubuntu"},
        {"dev", 137, 20, "Kubernetes", "async"},
        {"health", 504, 253, "EHR", "malignant"},
        {"finance", 71, 6, "EBITDA", "escrow"},
        {"marketing", 71, 13, "CRM", "WordPress"},
    };
    const auto& packs = WordPacks::all();
    ASSERT_EQ(packs.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const WordPack& p = packs[i];
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_EQ(p.id, QString::fromUtf8(expected[i].id));
        EXPECT_EQ(p.entries.size(), expected[i].lines);
        EXPECT_EQ(std::count_if(p.entries.begin(), p.entries.end(), [](const VocabTerm& t) { return !t.variants.isEmpty(); }),
                  expected[i].withVariants);
        EXPECT_EQ(p.entries.first().term, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(p.entries.last().term, QString::fromUtf8(expected[i].last));
        for (const VocabTerm& t : p.entries) {
            EXPECT_EQ(t.source, QStringLiteral("pack"));
            // A variant that is an everyday word would rewrite ordinary speech.
            for (const QString& v : t.variants)
                EXPECT_FALSE(Vocabulary::isCommonWord(v)) << v.toStdString();
        }
    }
    const VocabTerm* k = find(packs[1].entries, "kubectl");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->variants, (QStringList {"cubechel", "cubectil", "QBECTL"}));
}

TEST(WordPacks, ParsingLines)
{
    const auto entries = WordPacks::parse(QStringLiteral("A | x, , y \n\nB |\n|C\n  | D\nE|F|G\n \tH\t"));
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].term, QStringLiteral("A"));
    EXPECT_EQ(entries[0].variants, (QStringList {"x", "y"}));
    EXPECT_EQ(entries[1].term, QStringLiteral("B"));
    EXPECT_TRUE(entries[1].variants.isEmpty());
    EXPECT_EQ(entries[2].term, QStringLiteral("C"));
    EXPECT_EQ(entries[3].term, QStringLiteral("E"));
    EXPECT_EQ(entries[3].variants, (QStringList {"F|G"}));
    EXPECT_EQ(entries[4].term, QStringLiteral("H"));
}

TEST(WordPacks, Merging)
{
    const QList<VocabTerm> mine {user("kubernetes"), user("Other", {"cubechel"}), user("Sentinel-One")};
    EXPECT_EQ(WordPacks::merged(mine, {}).size(), 3);

    const auto dev = WordPacks::merged(mine, {QStringLiteral("dev")});
    EXPECT_EQ(dev.mid(0, 3).size(), 3);
    EXPECT_EQ(dev[0].term, QStringLiteral("kubernetes"));
    EXPECT_FALSE(find(dev, "Kubernetes"));
    const VocabTerm* k = find(dev, "kubectl");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->variants, (QStringList {"cubectil", "QBECTL"}));
    EXPECT_EQ(k->source, QStringLiteral("pack"));

    const auto msp = WordPacks::merged(mine, {QStringLiteral("msp")});
    EXPECT_FALSE(find(msp, "SentinelOne")); // same close key as the user's spelling

    // Packs merge in their own order, whatever order the ids are stored in.
    const auto both = WordPacks::merged({}, {QStringLiteral("health"), QStringLiteral("nope"), QStringLiteral("msp")});
    const auto hipaa = std::find_if(both.begin(), both.end(), [](const VocabTerm& t) { return t.term == QLatin1String("HIPAA"); });
    ASSERT_NE(hipaa, both.end());
    EXPECT_LT(hipaa - both.begin(), 165);
    EXPECT_TRUE(hipaa->variants.isEmpty()); // the msp entry, without the health pack's variant
    EXPECT_EQ(std::count_if(both.begin(), both.end(), [](const VocabTerm& t) { return t.term == QLatin1String("HIPAA"); }), 1);
}

TEST(WordPacks, TogglingAndLookup)
{
    const QStringList current {QStringLiteral("health"), QStringLiteral("bogus"), QStringLiteral("msp"), QStringLiteral("msp")};
    EXPECT_EQ(WordPacks::toggled(QStringLiteral("dev"), true, current), (QStringList {"msp", "dev", "health"}));
    EXPECT_EQ(WordPacks::toggled(QStringLiteral("finance"), false, current), (QStringList {"msp", "health"}));
    EXPECT_EQ(WordPacks::toggled(QStringLiteral("msp"), false, current), (QStringList {"health"}));
    EXPECT_EQ(WordPacks::toggled(QStringLiteral("bogus"), true, {}), QStringList {});

    EXPECT_TRUE(WordPacks::pack(QStringLiteral("health")));
    EXPECT_EQ(WordPacks::pack(QStringLiteral("health"))->name, QStringLiteral("Healthcare"));
    EXPECT_FALSE(WordPacks::pack(QStringLiteral("Health")));
}
