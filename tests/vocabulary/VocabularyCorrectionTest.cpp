#include "vocabulary/Vocabulary.h"

#include "VocabularyFixture.h"

#include <QRandomGenerator>

namespace {

VocabTerm term(const char* spelling, QStringList variants = {}, const char* source = "manual")
{
    return {QString::fromUtf8(spelling), variants, QString::fromUtf8(source), 0, 0};
}

struct CorrectionCase {
    const char* input;
    const char* expected;
    QStringList used;
};

class VocabularyCorrection : public VocabularyFixture {
protected:
    void expectCorrections(const QList<VocabTerm>& terms, std::initializer_list<CorrectionCase> cases)
    {
        for (const CorrectionCase& c : cases) {
            SCOPED_TRACE(c.input);
            const auto out = Vocabulary::applyCorrectionsTracking(QString::fromUtf8(c.input), terms);
            EXPECT_EQ(out.result, QString::fromUtf8(c.expected));
            EXPECT_EQ(out.used, c.used);
        }
    }
};

} // namespace

TEST_F(VocabularyCorrection, ExactFormsAndLetterCase)
{
    expectCorrections({term("GitHub"), term("Kubernetes", {"cuban eats"})}, {
        {"i pushed it to github", "i pushed it to GitHub", {"GitHub"}},
        {"i pushed it to GitHub", "i pushed it to GitHub", {}},
        {"we moved to cuban eats", "we moved to Kubernetes", {"Kubernetes"}},
        {"Cuban eats is great.", "Kubernetes is great.", {"Kubernetes"}},
        {"push it to git hub", "push it to GitHub", {"GitHub"}},
        {"githubs and subgithub stay", "GitHubs and subgithub stay", {"GitHub"}},
    });
}

TEST_F(VocabularyCorrection, LowerCaseTermsAtSentenceStarts)
{
    expectCorrections({term("kubectl", {"cubechel"})}, {
        {"Cubechel get pods.", "Kubectl get pods.", {"kubectl"}},
        {"run cubechel now", "run kubectl now", {"kubectl"}},
        {"- Cubechel logs", "- Kubectl logs", {"kubectl"}},
        {"a - Cubechel", "a - kubectl", {"kubectl"}},
        {"Done. (Cubechel", "Done. (Kubectl", {"kubectl"}},
        {"run cubechels now", "run cubechels now", {}},
        {"Run KUBECTL now", "Run kubectl now", {"kubectl"}},
        {"Kubectl get pods.", "Kubectl get pods.", {}},
    });
}

TEST_F(VocabularyCorrection, LongerFormsGoFirst)
{
    // "sentinel one" must not become "sentinel 1"-style halves.
    expectCorrections({term("SentinelOne", {"sentinel", "sentinel one"})}, {
        {"we use sentinel one here", "we use SentinelOne here", {"SentinelOne"}},
        {"a sentinel stood", "a SentinelOne stood", {"SentinelOne"}},
    });
    // Template characters in a term are inserted literally.
    expectCorrections({term("$1 \\0 Co", {"dollar co"})}, {
        {"dollar co rocks", "$1 \\0 Co rocks", {"$1 \\0 Co"}},
    });
}

TEST_F(VocabularyCorrection, CloseSpellingsAgainstTheWordList)
{
    expectCorrections({term("Kubernetes"), term("Terraform")}, {
        {"we run kubernetis", "we run Kubernetes", {"Kubernetes"}},
        {"two terraforms", "two Terraforms", {"Terraform"}},
        {"the eats spot", "the eats spot", {}},
    });
    // A target with an apostrophe is not put before one already there.
    expectCorrections({term("Parkinson's")}, {
        {"early parkinsen's signs", "early parkinsen's signs", {}},
        {"early parkinsen signs", "early Parkinson's signs", {"Parkinson's"}},
    });
    useNoWordList();
    expectCorrections({term("Kubernetes"), term("Terraform")}, {
        {"we run kubernetis", "we run kubernetis", {}},
        {"two terraforms", "two Terraforms", {"Terraform"}},
    });
}

TEST_F(VocabularyCorrection, CloseSpellingThresholds)
{
    const QList<VocabTerm> terms {term("Dockr"), term("Kafkas", {}, "pack"), term("Grafna"),
                                  term("Prometheus"), term("SentinelOne")};
    expectCorrections(terms, {
        // Keys under five characters are never touched.
        {"a dckr here", "a dckr here", {}},
        // A six-character pack key is not matched at distance 1, a user key is.
        {"kafkaz grafnx", "kafkaz Grafna", {"Grafna"}},
        // Distance 2 needs a key over eight characters and the same first letter.
        {"promethios and brometheos", "Prometheus and brometheos", {"Prometheus"}},
        // Hyphenated words match only by exact key.
        {"Sentinel-One and sentinal-one", "SentinelOne and sentinal-one", {"SentinelOne"}},
    });
}

TEST_F(VocabularyCorrection, SharedKeysAreAmbiguous)
{
    // Two spellings with one close key: neither is a near-miss target, but
    // each still corrects its exact forms.
    const QList<VocabTerm> terms {term("Data-Dog"), term("DataDog"), term("Prometheus")};
    expectCorrections(terms, {
        {"datadogg alert", "datadogg alert", {}},
        {"the datadog alert", "the DataDog alert", {"DataDog"}},
        {"the data dog alert", "the Data-Dog alert", {"Data-Dog"}},
    });
}

TEST_F(VocabularyCorrection, SpokenForms)
{
    const struct {
        const char* term;
        QStringList forms;
    } cases[] = {
        {"PostgreSQL", {"Postgre SQL"}}, {"GitHub", {"Git Hub"}}, {"Wi-Fi", {"Wi Fi"}}, {"ICD-10", {"ICD 10"}},
        {"iPhone", {}}, {"e-mail", {}}, {"Docker", {}}, {"Microsoft  TeamViewer", {"Microsoft Team Viewer"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vocabulary::spokenForms(QString::fromUtf8(c.term)), c.forms) << c.term;
}

TEST_F(VocabularyCorrection, SentenceStarts)
{
    const struct {
        const char* text;
        bool opens;
    } cases[] = {
        {"", true}, {"line\n", true}, {"Done. ", true}, {"Done. (", true}, {"Really? \"", true},
        {"a, ", false}, {"- ", true}, {"  \u2022 ", true}, {"a - ", false}, {"x\n* ", true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Vocabulary::opensSentence(text + u'X', text.size()), c.opens) << c.text;
    }
}

TEST_F(VocabularyCorrection, WordTests)
{
    EXPECT_EQ(Vocabulary::closeKey(QStringLiteral("Sentinel-One")), QStringLiteral("sentinelone"));
    EXPECT_EQ(Vocabulary::levenshtein(QStringLiteral("kubernetis"), QStringLiteral("kubernetes")), 1);
    EXPECT_EQ(Vocabulary::levenshtein(QString(), QStringLiteral("abc")), 3);
    EXPECT_EQ(Vocabulary::levenshtein(QStringLiteral("cafe\u0301"), QStringLiteral("caf\u00e9s")), 1);

    for (const char* s : {"iPhone", "PowerShell", "HIPAA", "ICD-10", "Wi-Fi", "mp3 player", "hub SQL"})
        EXPECT_TRUE(Vocabulary::isSpecialized(QString::fromUtf8(s))) << s;
    for (const char* s : {"I", "Kubernetes", "hello world", "A", "123"})
        EXPECT_EQ(Vocabulary::isSpecialized(QString::fromUtf8(s)), QByteArray(s) == "123") << s;

    EXPECT_TRUE(Vocabulary::isDictionaryWord(QStringLiteral("Cuban")));
    EXPECT_TRUE(Vocabulary::isDictionaryWord(QStringLiteral("won't")));   // common word
    EXPECT_TRUE(Vocabulary::isDictionaryWord(QStringLiteral("receives"))); // ending
    EXPECT_TRUE(Vocabulary::isDictionaryWord(QStringLiteral("spotting")) == false);
    EXPECT_FALSE(Vocabulary::isDictionaryWord(QStringLiteral("cuban eats")));
    EXPECT_FALSE(Vocabulary::isDictionaryWord(QStringLiteral("mp3")));

    EXPECT_TRUE(Vocabulary::isCutOffWord(QStringLiteral("recei")));
    EXPECT_FALSE(Vocabulary::isCutOffWord(QStringLiteral("receive")));
    EXPECT_FALSE(Vocabulary::isCutOffWord(QStringLiteral("zzz")));
}

TEST_F(VocabularyCorrection, RecognizerPrompt)
{
    const QList<VocabTerm> terms {term("Kubernetes"), term("hello"), term("API")};
    EXPECT_EQ(Vocabulary::promptBias(terms, 2), QStringLiteral("Vocabulary: API, Kubernetes."));
    EXPECT_EQ(Vocabulary::promptBias(terms, 5), QStringLiteral("Vocabulary: API, Kubernetes, hello."));
    EXPECT_EQ(Vocabulary::promptBias({term("API"), term("api")}, 48), QStringLiteral("Vocabulary: API."));
    EXPECT_EQ(Vocabulary::promptBias({}, 48), QString());
    EXPECT_EQ(Vocabulary::promptBias({term("")}, 48), QString());

    QList<VocabTerm> many;
    for (int i = 0; i < 60; ++i)
        many.append(term(QStringLiteral("Term%1").arg(i).toUtf8().constData()));
    const QString prompt = Vocabulary::promptBias(many, 48);
    EXPECT_EQ(prompt.count(u','), 47);
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("Term47.")));
}

TEST_F(VocabularyCorrection, FastExactPassMatchesThePlainOne)
{
    // The exact pass skips forms that cannot occur; the text must come out
    // as with one regular expression per form.
    static const char* pieces[] = {"git", "hub", "GitHub", "ss", "\u00df", "STRASSE", "stra\u00dfe", " ", " ", ". ",
                                   "(", "cuban", "eats", "\u0130", "i\u0307", "K", "\u212a", "e\u0301", "\u00e9",
                                   "-", "'", "\n", "\U0001F600", "ﬁ", "fi"};
    QList<VocabTerm> terms {term("GitHub"), term("Straße", {"strasse"}), term("kelvin", {"\u212aelvin"}),
                            term("fi", {"ﬁ"}), term("Café", {"cafe\u0301"}), term("İstanbul", {"i\u0307stanbul"})};
    QRandomGenerator rng(7);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int n = rng.bounded(1, 30);
        for (int i = 0; i < n; ++i)
            text += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
        const auto fast = Vocabulary::applyExactForms(text, terms);
        const auto plain = Vocabulary::applyExactFormsPlain(text, terms);
        ASSERT_EQ(fast.result, plain.result) << text.toStdString();
        ASSERT_EQ(fast.used, plain.used) << text.toStdString();
    }
}
