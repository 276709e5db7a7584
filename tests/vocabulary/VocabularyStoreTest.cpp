#include "vocabulary/Vocabulary.h"

#include "VocabularyFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class VocabularyStore : public VocabularyFixture {
protected:
    static void writeFile(const QByteArray& bytes)
    {
        ASSERT_TRUE(DataFolder::ensure());
        QFile f(Vocabulary::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile()
    {
        QFile f(Vocabulary::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QJsonArray fileArray() { return QJsonDocument::fromJson(readFile()).array(); }
    static QStringList movedAside()
    {
        return QDir(DataFolder::path()).entryList({QStringLiteral("vocabulary.json.bad-*")}, QDir::Files);
    }
};

const QString manual = QStringLiteral("manual");
const QString automatic = QStringLiteral("auto");

} // namespace

TEST_F(VocabularyStore, ReadingRules)
{
    writeFile(R"([
        {"term": "  ", "variants": ["x"]},
        {"term": " Kubernetes\t", "variants": ["cuban eats", " spaced "], "source": "pack", "addedAt": 12.5, "uses": 3.9},
        {"term": "GitHub", "variants": ["a", 1], "source": "auto", "extra": true},
        {"variants": []},
        {"term": 7}
    ])");
    const auto list = Vocabulary::load();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].term, QStringLiteral("Kubernetes"));
    EXPECT_EQ(list[0].variants, (QStringList {QStringLiteral("cuban eats"), QStringLiteral(" spaced ")}));
    EXPECT_EQ(list[0].source, manual);
    EXPECT_EQ(list[0].addedAt, 12.5);
    EXPECT_EQ(list[0].uses, 3);
    EXPECT_TRUE(list[1].variants.isEmpty());
    EXPECT_EQ(list[1].source, automatic);

    // The next save leaves the unusable entries and unknown keys out.
    Vocabulary::save(list);
    const QJsonArray written = fileArray();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[1].toObject().keys(), (QStringList {"source", "term", "variants"}));
    EXPECT_EQ(Vocabulary::load().size(), 2);
}

TEST_F(VocabularyStore, UnreadableFilesAreMovedAsideNotLost)
{
    for (const QByteArray& bad : {QByteArray("[{\"term\": "), QByteArray("{\"term\": \"x\"}"),
                                  QByteArray("[{\"term\": \"x\"}, 3]")}) {
        SetUp();
        writeFile(bad);
        EXPECT_TRUE(Vocabulary::load().isEmpty()) << bad.constData();
        ASSERT_EQ(movedAside().size(), 1) << bad.constData();
        Vocabulary::add(QStringLiteral("Kubernetes"), {}, manual);
        QFile kept(QDir(DataFolder::path()).filePath(movedAside().first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bad);
        EXPECT_EQ(Vocabulary::load().size(), 1);
    }
}

TEST_F(VocabularyStore, AddMergesByTermIgnoringCase)
{
    EXPECT_TRUE(Vocabulary::add(QStringLiteral("   "), {}, manual).isEmpty());
    EXPECT_FALSE(QFile::exists(Vocabulary::filePath()));

    auto list = Vocabulary::add(QStringLiteral("Kubernetes"), {QStringLiteral("a"), QStringLiteral(" a "), QString()}, manual);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].variants, (QStringList {QStringLiteral("a"), QStringLiteral("a")}));
    const double addedAt = list[0].addedAt;
    EXPECT_GT(addedAt, 0);
    Vocabulary::recordUsage({QStringLiteral("Kubernetes"), QStringLiteral("KUBERNETES"), QStringLiteral("kubernetes"),
                             QStringLiteral("unknown")});

    list = Vocabulary::add(QStringLiteral("kubernetes"), {QStringLiteral("cuban eats"), QStringLiteral("a")}, automatic);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].term, QStringLiteral("kubernetes")); // the latest spelling wins
    EXPECT_EQ(list[0].variants, (QStringList {QStringLiteral("a"), QStringLiteral("cuban eats")}));
    EXPECT_EQ(list[0].source, manual);                     // learning never demotes
    EXPECT_EQ(list[0].uses, 1);
    EXPECT_EQ(list[0].addedAt, addedAt);

    Vocabulary::add(QStringLiteral("GitHub"), {}, automatic);
    list = Vocabulary::add(QStringLiteral("github"), {}, manual);
    EXPECT_EQ(list[1].source, manual);                     // a manual addition promotes
}

TEST_F(VocabularyStore, EditRemoveAndRemoveVariant)
{
    Vocabulary::add(QStringLiteral("kubernetes"), {QStringLiteral("x")}, manual);
    Vocabulary::add(QStringLiteral("GitHub"), {QStringLiteral("git hub")}, automatic);

    auto list = Vocabulary::edit(QStringLiteral("kubernetes"), QStringLiteral("Kubernetes"),
                                 {QStringLiteral("b"), QStringLiteral(" b"), QStringLiteral("c"), QString()});
    EXPECT_EQ(list[0].term, QStringLiteral("Kubernetes"));
    EXPECT_EQ(list[0].variants, (QStringList {QStringLiteral("b"), QStringLiteral("c")}));

    const QByteArray before = readFile();
    EXPECT_EQ(Vocabulary::edit(QStringLiteral("Kubernetes"), QStringLiteral("github"), {}).first().term,
              QStringLiteral("Kubernetes"));
    EXPECT_EQ(Vocabulary::edit(QStringLiteral("missing"), QStringLiteral("x"), {}).size(), 2);
    EXPECT_EQ(Vocabulary::edit(QStringLiteral("Kubernetes"), QStringLiteral(" "), {}).first().term,
              QStringLiteral("Kubernetes"));
    EXPECT_EQ(readFile(), before);

    // The last variant of a learned entry takes the entry with it.
    Vocabulary::removeVariant(QStringLiteral("github"), QStringLiteral("GIT HUB"));
    Vocabulary::removeVariant(QStringLiteral("kubernetes"), QStringLiteral("b"));
    Vocabulary::removeVariant(QStringLiteral("kubernetes"), QStringLiteral("c"));
    list = Vocabulary::load();
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].variants.isEmpty());
    EXPECT_GT(list[0].addedAt, 0);

    QFile::remove(Vocabulary::filePath());
    EXPECT_TRUE(Vocabulary::remove(QStringLiteral("nothing")).isEmpty());
    EXPECT_TRUE(QFile::exists(Vocabulary::filePath())); // rewritten all the same
}

TEST_F(VocabularyStore, ExportAndImportRoundTrip)
{
    Vocabulary::add(QStringLiteral("Kubernetes"), {QStringLiteral("cuban eats")}, manual);
    Vocabulary::add(QStringLiteral("GitHub"), {}, automatic);
    Vocabulary::recordUsage({QStringLiteral("GitHub")});
    const auto exported = Vocabulary::encode(Vocabulary::load());
    ASSERT_TRUE(exported);
    EXPECT_EQ(Vocabulary::decode(*exported).size(), 2);

    EXPECT_EQ(Vocabulary::importMerging(*exported), 0); // nothing new
    QFile::remove(Vocabulary::filePath());
    EXPECT_EQ(Vocabulary::importMerging(*exported), 2);
    const auto list = Vocabulary::load();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].uses, 1);
    EXPECT_EQ(list[1].source, automatic);

    // Merging: union of variants, manual wins, earlier date, larger count.
    const QByteArray other = R"([{"term": "github", "variants": ["git hub"], "source": "manual", "addedAt": 5, "uses": 9},
                                  {"term": "GITHUB", "variants": ["git hub", "gith ub"], "source": "pack"}])";
    EXPECT_EQ(Vocabulary::importMerging(other), 2);
    const VocabTerm merged = Vocabulary::load()[1];
    EXPECT_EQ(merged.term, QStringLiteral("GitHub"));
    EXPECT_EQ(merged.variants, (QStringList {QStringLiteral("git hub"), QStringLiteral("gith ub")}));
    EXPECT_EQ(merged.source, manual);
    EXPECT_EQ(merged.addedAt, 5);
    EXPECT_EQ(merged.uses, 9);
}

TEST_F(VocabularyStore, ImportRefusesBadFiles)
{
    Vocabulary::add(QStringLiteral("Kubernetes"), {}, manual);
    const QByteArray before = readFile();
    const QByteArray huge = QByteArray("[{\"term\": \"x\"}") + QByteArray(Vocabulary::maxImportBytes, ' ') + "]";
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"not json", "not a dictionary export"},
        {R"({"term": "x"})", "not a dictionary export"},
        {R"([{"term": "x"}, "x"])", "not a dictionary export"},
        {huge, "too large"},
    };
    for (const auto& c : cases) {
        const auto result = Vocabulary::importChecked(c.bytes);
        EXPECT_FALSE(result.changed) << c.message;
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.message))) << result.error.toStdString();
        EXPECT_FALSE(Vocabulary::importMerging(c.bytes));
    }
    EXPECT_EQ(readFile(), before);

    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.json"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(huge);
    f.close();
    QString error;
    EXPECT_FALSE(Vocabulary::readImportFile(big, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large")));
    EXPECT_FALSE(Vocabulary::readImportFile(dir.filePath(QStringLiteral("missing")), &error));
}
// Adding, learning and editing keep to the limits an import checks, so
// whatever the dictionary holds exports and imports again whole: a term or
// sounds-like spelling over 200 characters is not taken, nor more than 100
// sounds-like spellings for a word.
TEST_F(VocabularyStore, WhatIsStoredImportsAgain)
{
    const QString tooLong(Vocabulary::maxTermLength + 50, u'k');
    const QString atTheLimit(Vocabulary::maxTermLength, u'y');
    Vocabulary::add(tooLong, {}, manual);
    EXPECT_TRUE(Vocabulary::load().isEmpty()) << "a word over the limit was added";
    Vocabulary::teach(QStringLiteral("kay kay"), tooLong);
    EXPECT_TRUE(Vocabulary::load().isEmpty()) << "a word over the limit was learned";

    QStringList variants {tooLong, atTheLimit};
    for (int i = 0; i < Vocabulary::maxVariantsPerTerm + 20; ++i)
        variants << QStringLiteral("v%1").arg(i);
    Vocabulary::add(atTheLimit, variants, manual);
    Vocabulary::add(QStringLiteral("Anika"), {QStringLiteral("annika")}, manual);
    Vocabulary::edit(QStringLiteral("Anika"), tooLong, {});
    QList<VocabTerm> stored = Vocabulary::load();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].variants.size(), Vocabulary::maxVariantsPerTerm);
    EXPECT_FALSE(stored[0].variants.contains(tooLong));
    EXPECT_EQ(stored[1].term, QStringLiteral("Anika")) << "an edit over the limit was stored";

    const auto exported = Vocabulary::encode(stored);
    ASSERT_TRUE(exported);
    QFile::remove(Vocabulary::filePath());
    const Vocabulary::ImportResult result = Vocabulary::importChecked(*exported);
    EXPECT_EQ(result.skipped.total(), 0);
    EXPECT_EQ(result.changed, 2);
}

// Entries no store operation could have written are left out, counted by
// why; the rest of the file is imported.
TEST_F(VocabularyStore, ImportSkipsUnusableEntries)
{
    const QString longText(201, u'x');
    const QString fine(200, u'y'); // at the limit
    QJsonArray manyVariants;
    for (int i = 0; i <= Vocabulary::maxVariantsPerTerm; ++i)
        manyVariants.append(QStringLiteral("v%1").arg(i));
    const QJsonArray file {
        QJsonObject {{"term", "Kubernetes"}, {"variants", QJsonArray {"cooper netties", " "}}, {"source", "manual"}},
        QJsonObject {{"term", "  "}},
        QJsonObject {{"variants", QJsonArray {"x"}}},
        QJsonObject {{"term", longText}, {"source", "auto"}},
        QJsonObject {{"term", "Anika"}, {"variants", QJsonArray {longText}}},
        QJsonObject {{"term", "Many"}, {"variants", manyVariants}},
        QJsonObject {{"term", fine}, {"source", "auto"}},
        QJsonObject {{"term", "\t"}},
    };
    const Vocabulary::ImportResult result = Vocabulary::importChecked(QJsonDocument(file).toJson());
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.skipped.noTerm, 1);
    EXPECT_EQ(result.skipped.emptyTerm, 2);
    EXPECT_EQ(result.skipped.longTerm, 1);
    EXPECT_EQ(result.skipped.longVariant, 1);
    EXPECT_EQ(result.skipped.manyVariants, 1);
    EXPECT_EQ(result.skipped.total(), 6);
    const QList<VocabTerm> list = Vocabulary::load();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].term, "Kubernetes");
    EXPECT_EQ(list[0].variants, QStringList {"cooper netties"}); // the blank one dropped
    EXPECT_EQ(list[1].term, fine);

    // Nothing usable: nothing changes, and it is no refusal.
    const QByteArray before = readFile();
    for (const QByteArray& bytes : {QByteArray("[]"), QByteArray(R"([{"term": " "}, {"term": 3}])")}) {
        const Vocabulary::ImportResult none = Vocabulary::importChecked(bytes);
        EXPECT_EQ(none.changed, 0) << bytes.constData();
        EXPECT_TRUE(none.error.isEmpty());
    }
    EXPECT_EQ(readFile(), before);
}
