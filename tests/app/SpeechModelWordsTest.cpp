// What every screen says about the speech model: one sentence per cause,
// naming the model, and the one that serves meanwhile when another does.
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
    const struct {
        const char* name;
        Facts facts;
        QString chip, line, problem;
    } cases[] = {
        {"ready", ready, "Ready", "Model ready · small.en", ""},
        {"loading", loading, "Loading", "Loading parakeet-v2…", ""},
        {"downloading", downloading, "Downloading", "Loading parakeet-v2…", ""},
        {"offline", failedFront(ModelProblem::connection, "small.en"), "Model failed to load",
         "Model failed to load — see Settings → General", "Couldn't download small.en. Check your connection."},
        {"damaged", failedFront(ModelProblem::damagedFile, "large-v3"), "Model failed to load",
         "Model failed to load — see Settings → General",
         "The large-v3 file on this computer is damaged, and a new copy couldn't be downloaded."},
        {"server", failedFront(ModelProblem::server, "distil-whisper_distil-large-v3_turbo"), "Model failed to load",
         "Model failed to load — see Settings → General",
         "Couldn't download distil-large-v3: the download server didn't send it. Try again later."},
        {"bad download", failedFront(ModelProblem::badDownload, "small.en"), "Model failed to load",
         "Model failed to load — see Settings → General",
         "Couldn't download small.en: the file that arrived was damaged. Try again."},
        {"disk", failedFront(ModelProblem::disk, "small.en"), "Model failed to load",
         "Model failed to load — see Settings → General",
         "Couldn't save small.en. Check the free space in your home folder."},
        {"unusable", failedFront(ModelProblem::unusable, "small.en"), "Model failed to load",
         "Model failed to load — see Settings → General", "small.en couldn't be loaded."},
        {"Parakeet offline, base.en serves", fallback(ModelProblem::connection, "parakeet-v2", "base.en"), "Ready",
         "Model ready · base.en", "Couldn't download Parakeet. Check your connection. Using base.en meanwhile."},
        {"damaged choice, the old one serves", fallback(ModelProblem::damagedFile, "small.en", "base.en"), "Ready",
         "Model ready · base.en",
         "The small.en file on this computer is damaged, and a new copy couldn't be downloaded. Using base.en "
         "meanwhile."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpeechModelWords::chipWord(c.facts), c.chip);
        EXPECT_EQ(SpeechModelWords::line(c.facts), c.line);
        EXPECT_EQ(SpeechModelWords::problem(c.facts), c.problem);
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
    refused.downloading = false;
    refused.failed = true;
    EXPECT_EQ(SpeechModelWords::refusal(refused), "No speech model — see Settings");
}
