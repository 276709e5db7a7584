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
    EXPECT_EQ(model->requests().size(), 4);

    model->setUnavailable(QStringLiteral("the on-device model is not downloaded yet"));
    EXPECT_FALSE(translate(QStringLiteral("See you.")));
    EXPECT_EQ(model->requests().size(), 4);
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
