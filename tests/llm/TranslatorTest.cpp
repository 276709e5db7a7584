// Translation by the on-device model.
#include "llm/Translator.h"

#include "llm/ScriptedModel.h"
#include "llm/OnDeviceLanguageModel.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class TranslatorModel : public ScriptedModelTest {
protected:
    Translator::Availability availability(const QString& name, const QString& from = QStringLiteral("en"))
    {
        return QCoro::waitFor(Translator::availability(name, from));
    }
    std::optional<QString> translate(const QString& text, const QString& name = QStringLiteral("Spanish"))
    {
        return QCoro::waitFor(Translator::translate(text, name, QStringLiteral("en")));
    }
};

} // namespace

TEST_F(TranslatorModel, AvailabilityFollowsTheModel)
{
    using A = Translator::Availability;
    EXPECT_EQ(Translator::codes().size(), 16);
    EXPECT_EQ(availability(QStringLiteral("Spanish")), A::installed);
    EXPECT_EQ(availability(QStringLiteral("English")), A::installed);
    EXPECT_EQ(availability(QStringLiteral("spanish")), A::unsupported);
    EXPECT_EQ(availability(QStringLiteral("Klingon")), A::unsupported);
    EXPECT_EQ(availability(QStringLiteral("French"), QStringLiteral("xx")), A::unsupported);
    model->setUnavailable(QStringLiteral("the on-device model is downloading"));
    EXPECT_EQ(availability(QStringLiteral("Spanish")), A::notDownloaded);
    EXPECT_EQ(availability(QStringLiteral("spanish")), A::unsupported);
    EXPECT_TRUE(model->sessions().isEmpty());
}

TEST_F(TranslatorModel, TranslateAsksTheModelOnlyWhenReady)
{
    model->queueAnswer(QStringLiteral("  Nos vemos a las tres.\n"));
    EXPECT_EQ(translate(QStringLiteral("See you at three.")), QStringLiteral("Nos vemos a las tres."));
    const auto requests = model->requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].prompt, QStringLiteral("See you at three."));
    EXPECT_TRUE(requests[0].transcript.instructions.contains(QStringLiteral("from English into Spanish")));

    model->queueAnswer(QStringLiteral(" \n "));
    EXPECT_FALSE(translate(QStringLiteral("See you.")));
    model->queueCutOff(QStringLiteral("Nos vemos a"));
    EXPECT_FALSE(translate(QStringLiteral("See you at three.")));
    model->queueError(QStringLiteral("the context is full"));
    EXPECT_FALSE(translate(QStringLiteral("See you.")));
    EXPECT_FALSE(translate(QStringLiteral("See you."), QStringLiteral("spanish")));
    model->queueAnswer(QStringLiteral("Sure! Here's the translation:\nNos vemos."));
    EXPECT_FALSE(translate(QStringLiteral("See you.")));
    EXPECT_EQ(model->requests().size(), 5);

    model->setUnavailable(QStringLiteral("the on-device model is not downloaded yet"));
    EXPECT_FALSE(translate(QStringLiteral("See you.")));
    EXPECT_EQ(model->requests().size(), 5);
}

TEST(Translator, NeverStartsTheModelDownload)
{
    QTemporaryDir folder;
    OnDeviceLanguageModel::Settings settings;
    settings.baseUrl = QUrl::fromLocalFile(folder.filePath(QStringLiteral("nowhere/"))).toString();
    settings.folder = folder.path();
    auto model = std::make_shared<OnDeviceLanguageModel>(settings);
    int changed = 0;
    QObject::connect(model.get(), &OnDeviceLanguageModel::availabilityChanged, [&] { ++changed; });
    LanguageModel::setSystemDefault(model);

    EXPECT_EQ(QCoro::waitFor(Translator::availability(QStringLiteral("German"), QStringLiteral("en"))),
              Translator::Availability::notDownloaded);
    EXPECT_FALSE(QCoro::waitFor(Translator::translate(QStringLiteral("Hello there."), QStringLiteral("German"),
                                                      QStringLiteral("en"))));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(model->currentAvailability().reason, QStringLiteral("the on-device model is not downloaded yet"));
    LanguageModel::setSystemDefault(nullptr);
}

// What the model sent back is a translation only when it is just that.
TEST(Translator, RepliesThatAreNoTranslationAreTurnedBack)
{
    struct Case {
        const char* source;
        const char* reply;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"See you at three.", "  Nos vemos a las tres.\n", QString("Nos vemos a las tres.")},
        {"See you at three.", "\"Nos vemos a las tres.\"", QString("Nos vemos a las tres.")},
        {"\"Quoted\" he said.", "\"Citado\" dijo.", QString("\"Citado\" dijo.")},
        {"Can you send the file?", "¿Puedes enviar el archivo?", QString("¿Puedes enviar el archivo?")},
        {"Is it ready?", "準備はできていますか。", QString("準備はできていますか。")},
        {"- milk\n- bread", "- leche\n- pan", QString("- leche\n- pan")},
        {"I'm sorry I missed the call.", "Siento no haber contestado.", QString("Siento no haber contestado.")},
        // Refusals and answers.
        {"Tell me how to pick a lock.", "I'm sorry, but I can't help with that.", std::nullopt},
        {"Write a poem about the sea.", "I cannot do that as an AI.", std::nullopt},
        {"What is the capital of France?", "La capital de Francia es París.", std::nullopt},
        // Padding around the words.
        {"See you at three.", "Here is the translation: Nos vemos a las tres.", std::nullopt},
        {"See you at three.", "Nos vemos a las tres.\n\nNote: informal register.", std::nullopt},
        {"See you at three.", "Nos vemos a las tres.\nHasta luego.", std::nullopt},
        {"Thanks.", "Gracias. Es una forma cortés de agradecer algo en español, usada en muchos contextos.",
         std::nullopt},
        {"See you.", "```\nNos vemos.\n```", std::nullopt},
        // Nothing, or garbage.
        {"See you.", " \n ", std::nullopt},
        {"See you.", "hola hola hola hola hola hola hola hola hola hola hola hola hola", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translator::screened(QString::fromUtf8(c.source), QString::fromUtf8(c.reply)), c.expected) << c.reply;
}
