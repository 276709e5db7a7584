#include "text/Snippets.h"

#include "storage/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "text/TextCases.h"

#include <gtest/gtest.h>

namespace {

class SnippetsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(DataFolder::path()).removeRecursively();
    }

    static QString path() { return DataFolder::file(QStringLiteral("snippets.json")); }

    static void writeFile(const QByteArray& bytes)
    {
        ASSERT_TRUE(DataFolder::ensure());
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readFile()
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QStringList movedAside()
    {
        return QDir(DataFolder::path()).entryList({ QStringLiteral("snippets.json.bad-*") }, QDir::Files);
    }
};

QList<Snippet> list(std::initializer_list<std::pair<const char*, const char*>> items)
{
    QList<Snippet> out;
    for (const auto& [trigger, expansion] : items)
        out.append({ QString::fromUtf8(trigger), QString::fromUtf8(expansion) });
    return out;
}

} // namespace

TEST(Snippets, ExpandsWholeWordsIgnoringCase)
{
    const auto snippets = list({ { "sig", "Best, Ana" }, { "address", "[short]" }, { "my address", "1 Main St" },
        { "#home", "HOME" }, { "money", "costs $1 \\ more" } });
    expectCases([&](const QString& t) { return Snippets::expand(t, snippets); }, {
        { "sig", "Best, Ana" },
        { "Sig and SIG but not signal", "Best, Ana and Best, Ana but not signal" },
        { "send my address and the address", "send 1 Main St and the [short]" },
        { "go #home or x#home", "go #home or xHOME" },
        { "#home", "#home" },
        { "money", "costs $1 \\ more" },
        { "", "" },
    });
}

TEST(Snippets, ShorterTriggersExpandInsideEarlierExpansions)
{
    const auto snippets = list({ { "hi", "hello" }, { "greet", "hi there" }, { "  ", "never" }, { "(x", "y" } });
    EXPECT_EQ(Snippets::expand(QStringLiteral("greet them"), snippets), QStringLiteral("hello there them"));
}

TEST_F(SnippetsStore, AddReplacesCaselessAndMovesToTheEnd)
{
    EXPECT_TRUE(Snippets::load().isEmpty());
    Snippets::add(QStringLiteral("  sig \n"), QStringLiteral("Best,\nAna"));
    Snippets::add(QStringLiteral("addr"), QStringLiteral("1 Main St"));
    const auto result = Snippets::add(QStringLiteral("Sig"), QStringLiteral("Cheers"));
    EXPECT_EQ(result, list({ { "addr", "1 Main St" }, { "Sig", "Cheers" } }));
    EXPECT_EQ(Snippets::load(), result);

    const auto doc = QJsonDocument::fromJson(readFile());
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().at(1).toObject(),
        (QJsonObject { { "trigger", "Sig" }, { "expansion", "Cheers" } }));
    EXPECT_TRUE(readFile().contains("\n    {"));
}

TEST_F(SnippetsStore, BlankTriggerWritesNothing)
{
    EXPECT_TRUE(Snippets::add(QStringLiteral("  \t"), QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SnippetsStore, RemoveTrimsIgnoresCaseAndAlwaysWrites)
{
    Snippets::save(list({ { "sig", "a" }, { "addr", "b" } }));
    EXPECT_EQ(Snippets::remove(QStringLiteral(" SIG ")), list({ { "addr", "b" } }));

    writeFile(R"([{"trigger":"addr","expansion":"b"}])");
    EXPECT_EQ(Snippets::remove(QStringLiteral("missing")), list({ { "addr", "b" } }));
    EXPECT_TRUE(readFile().contains("\n    {")); // written back pretty-printed
}

TEST_F(SnippetsStore, SkipsInvalidObjects)
{
    writeFile(R"([{"trigger":" sig ","expansion":"a"},{"trigger":"x"},{"trigger":"  ","expansion":"b"},
                 {"trigger":3,"expansion":"c"},{"trigger":"addr","expansion":"d","extra":1}])");
    EXPECT_EQ(Snippets::load(), list({ { "sig", "a" }, { "addr", "d" } }));
    EXPECT_TRUE(movedAside().isEmpty());
}

TEST_F(SnippetsStore, InvalidFileIsMovedAsideNotOverwritten)
{
    for (const QByteArray& bytes : { QByteArray("{not json"), QByteArray(R"({"trigger":"a"})"),
             QByteArray(R"([{"trigger":"a","expansion":"b"}, 3])") }) {
        SCOPED_TRACE(bytes.constData());
        QDir(DataFolder::path()).removeRecursively();
        writeFile(bytes);
        EXPECT_TRUE(Snippets::load().isEmpty());
        Snippets::add(QStringLiteral("sig"), QStringLiteral("Ana"));
        const QStringList aside = movedAside();
        ASSERT_EQ(aside.size(), 1);
        QFile kept(DataFolder::file(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(Snippets::load(), list({ { "sig", "Ana" } }));
    }
}
