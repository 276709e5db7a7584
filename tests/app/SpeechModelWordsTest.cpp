// What every screen says about the speech model: one sentence per cause,
// naming the model, and the one that serves meanwhile when another does;
// with none at all, one headline everywhere, and a model that could not be
// downloaded is never said to have failed to load.
#include "app/SpeechModelWords.h"

#include <gtest/gtest.h>

using SpeechModelWords::Facts;

TEST(SpeechModelWords, EachStateAndCause)
{
    const auto failedFront = [](ModelProblem problem, const char* model) {
        Facts f;
        f.failed = true;
        f.serving = f.configured = f.problemModel = QLatin1String(model);
        f.problem = problem;
        return f;
    };
    const auto fallback = [](ModelProblem problem, const char* chosen, const char* serving) {
        Facts f;
        f.ready = true;
        f.serving = QLatin1String(serving);
        f.configured = f.problemModel = QLatin1String(chosen);
        f.chosenFailed = true;
        f.problem = problem;
        return f;
    };
    Facts loading;
    loading.configured = QStringLiteral("parakeet-v2");
    Facts downloading = loading;
    downloading.downloading = true;
    Facts ready;
    ready.ready = true;
    ready.serving = ready.configured = QStringLiteral("small.en");
    Facts offlineNoPackage = failedFront(ModelProblem::connection, "parakeet-v2");
    offlineNoPackage.serving = QStringLiteral("base.en");
    offlineNoPackage.builtInMissing = true;
    const QString noParakeet = QString::fromUtf8("No speech model yet — couldn't download Parakeet");
    const struct {
        const char* name;
        Facts facts;
        QString chip, line, problem, headline;
    } cases[] = {
        {"ready", ready, "Ready", "Model ready · small.en", "", ""},
        {"loading", loading, "Loading", "Loading parakeet-v2…", "", ""},
        {"downloading", downloading, "Downloading", "Loading parakeet-v2…", "", ""},
        {"offline", failedFront(ModelProblem::connection, "small.en"), "No speech model yet",
         "No speech model yet — couldn't download small.en", "Check your connection.",
         "No speech model yet — couldn't download small.en"},
        {"offline, no built-in model either", offlineNoPackage, "No speech model yet", noParakeet,
         "Check your connection. The built-in base.en isn't installed (package vocelle-model-base-en).", noParakeet},
        {"damaged", failedFront(ModelProblem::damagedFile, "large-v3"), "Model failed to load",
         "Model failed to load — see Settings → General",
         "The large-v3 file on this computer is damaged, and a new copy couldn't be downloaded.",
         "Model failed to load"},
        {"server", failedFront(ModelProblem::server, "distil-whisper_distil-large-v3_turbo"), "No speech model yet",
         "No speech model yet — couldn't download distil-large-v3",
         "The download server didn't send it. Try again later.",
         "No speech model yet — couldn't download distil-large-v3"},
        {"bad download", failedFront(ModelProblem::badDownload, "small.en"), "No speech model yet",
         "No speech model yet — couldn't download small.en", "The file that arrived was damaged. Try again.",
         "No speech model yet — couldn't download small.en"},
        {"disk", failedFront(ModelProblem::disk, "small.en"), "No speech model yet",
         "No speech model yet — couldn't save small.en", "Check the free space in your home folder.",
         "No speech model yet — couldn't save small.en"},
        {"unusable", failedFront(ModelProblem::unusable, "small.en"), "Model failed to load",
         "Model failed to load — see Settings → General", "small.en couldn't be loaded.", "Model failed to load"},
        {"Parakeet offline, base.en serves", fallback(ModelProblem::connection, "parakeet-v2", "base.en"), "Ready",
         "Model ready · base.en", "Couldn't download Parakeet. Check your connection. Using base.en meanwhile.", ""},
        {"damaged choice, the old one serves", fallback(ModelProblem::damagedFile, "small.en", "base.en"), "Ready",
         "Model ready · base.en",
         "The small.en file on this computer is damaged, and a new copy couldn't be downloaded. Using base.en "
         "meanwhile.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpeechModelWords::chipWord(c.facts), c.chip);
        EXPECT_EQ(SpeechModelWords::line(c.facts), c.line);
        EXPECT_EQ(SpeechModelWords::problem(c.facts), c.problem);
        if (!c.headline.isEmpty()) {
            EXPECT_EQ(SpeechModelWords::headline(c.facts), c.headline);
            EXPECT_EQ(SpeechModelWords::refusal(c.facts), c.headline); // the pill says the same
        }
    }
}

TEST(SpeechModelWords, BehindTheOneThatServesAndRefusals)
{
    Facts f;
    f.ready = true;
    f.serving = QStringLiteral("base.en");
    f.configured = f.pending = QStringLiteral("parakeet-v2");
    f.downloading = true;
    EXPECT_EQ(SpeechModelWords::pendingNote(f),
              "Downloading Parakeet in the background, using base.en until it's ready. You can dictate now.");
    f.downloading = false;
    EXPECT_EQ(SpeechModelWords::pendingNote(f),
              "Loading Parakeet in the background, using base.en until it's ready. You can dictate now.");
    f.ready = false;
    EXPECT_EQ(SpeechModelWords::pendingNote(f), ""); // nothing serves meanwhile

    Facts refused;
    refused.downloading = true;
    EXPECT_EQ(SpeechModelWords::refusal(refused), "Model downloading — try later");
}
