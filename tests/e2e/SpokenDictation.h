#pragma once

// What the desktop dictation tests share: the sentence they dictate, spoken
// once per test by espeak-ng into `speech`, on the private desktop's audio
// server (scripts/with-desktop).
#include "e2e/EndToEndRun.h"
#include "platform/DesktopTests.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SpokenDictation : public ::testing::Test {
protected:
    static QString sentence()
    {
        return QStringLiteral("Please send the quarterly report to the whole team by Friday morning, "
                              "and remind everyone that the budget meeting moved to Tuesday afternoon.");
    }

    // A fixture that adds to this returns when `ready()` is false afterwards.
    void SetUp() override
    {
        REQUIRE_DESKTOP();
        if (qEnvironmentVariableIsEmpty("VOCELLE_TEST_PULSE_DIR"))
            GTEST_SKIP() << "needs the audio server of scripts/with-desktop";
        ASSERT_TRUE(folder.isValid());
        speech = EndToEndRun::speak(sentence(), folder.path());
        ASSERT_FALSE(speech.isEmpty()) << "espeak-ng could not speak";
    }

    bool ready() const { return !IsSkipped() && !HasFailure(); }

    QTemporaryDir folder;
    QString speech;
};
