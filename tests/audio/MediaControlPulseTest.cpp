#include "storage/JsonFile.h"
#include "audio/AudioDevices.h"
#include "audio/MediaControl.h"
#include "audio/PulseTestServer.h"
#include "audio/QuietUndo.h"
#include "platform/AudioDeviceService.h"
#include "platform/AudioPlatform.h"
#include "platform/PulseAudioMuting.h"
#include "platform/PulseConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace PulseTestServer;

namespace {

class MediaControlPulse : public ::testing::Test {
protected:
    QTemporaryDir files;

    void SetUp() override { QFile::remove(QuietUndo::path()); }
    void TearDown() override { QFile::remove(QuietUndo::path()); }

    QString longTone() { return tone(files.path(), 30.0); }

    static MediaControl::QuietState pause()
    {
        MediaControl::QuietState state;
        MediaControl::pauseOthersAsync([&](MediaControl::QuietState s) { state = s; });
        MediaControl::queue().waitForDone();
        return state;
    }

    static void resume(const MediaControl::QuietState& state)
    {
        MediaControl::resumeOthersAsync(state);
        MediaControl::queue().waitForDone();
    }

    static bool muted(const Player& p)
    {
        const auto input = p.input();
        return input && input->muted;
    }

    // Hands this process's undo entry to a process that has ended.
    static void orphanUndo()
    {
        const QJsonObject all = JsonFile::readObject(QuietUndo::path()).object;
        ASSERT_EQ(all.size(), 1);
        JsonFile::write(QuietUndo::path(), QJsonObject { { "2147483646:1", all.begin().value() } });
    }

    static std::vector<int> sinkVolume(const QString& sink)
    {
        const auto doc = QJsonDocument::fromJson(pactl({ "-f", "json", "list", "sinks" }).toUtf8());
        std::vector<int> values;
        for (const QJsonValue& v : doc.array()) {
            if (v.toObject().value("name").toString() != sink)
                continue;
            const QJsonObject volume = v.toObject().value("volume").toObject();
            for (const char* channel : { "front-left", "front-right" })
                values.push_back(volume.value(channel).toObject().value("value").toInt());
        }
        return values;
    }
};

} // namespace

TEST_F(MediaControlPulse, DucksTheDefaultOutputAndPutsItBackExactly)
{
    REQUIRE_PULSE_SERVER();
    pactl({ "set-sink-volume", "vocelle_null", "39322", "19661" });
    const auto output = AudioPlatform::devices().defaultOutput();
    ASSERT_TRUE(output && *output);
    EXPECT_NEAR(*AudioDevices::outputVolume(*output), 0.6, 0.001);

    const auto ducked = MediaControl::duckVolume(0.2f);
    ASSERT_TRUE(ducked);
    EXPECT_EQ(ducked->device, *output);
    const std::vector<int> low = sinkVolume("vocelle_null");
    ASSERT_EQ(low.size(), 2u);
    EXPECT_NEAR(low[0], 39322 * 0.2, 2);
    EXPECT_NEAR(low[1], 19661 * 0.2, 2); // the balance stays

    ASSERT_TRUE(AudioDevices::setOutputVolume(ducked->device, ducked->volume));
    EXPECT_EQ(sinkVolume("vocelle_null"), (std::vector<int> { 39322, 19661 }));
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));

    // An amplified output is lowered the same way and put back amplified.
    pactl({ "set-sink-volume", "vocelle_null", "150%" });
    const auto boosted = MediaControl::duckVolume(0.2f);
    ASSERT_TRUE(boosted);
    EXPECT_NEAR(boosted->volume, 1.5, 0.001);
    EXPECT_EQ(sinkVolume("vocelle_null"), (std::vector<int> { 19661, 19661 })); // 30%, not muted
    ASSERT_TRUE(AudioDevices::setOutputVolume(boosted->device, boosted->volume));
    EXPECT_EQ(sinkVolume("vocelle_null"), (std::vector<int> { 98304, 98304 }));
    pactl({ "set-sink-volume", "vocelle_null", "100%" });
}

TEST_F(MediaControlPulse, MutesOtherApplicationsAndGivesBackExactlyWhatItMuted)
{
    REQUIRE_PULSE_SERVER();
    const QString file = longTone();
    Player other(file, "vocelle_null");
    Player mutedBefore(file, "vocelle_null");
    Player ours(file, "vocelle_null", { QStringLiteral("PULSE_PROP=application.process.id=%1").arg(::getpid()) });
    ours.streamPid = ::getpid();
    const QString loopback = loadModule({ "module-loopback", "source=vocelle_mic", "sink=vocelle_null" });
    ASSERT_TRUE(other.waitForStream() && mutedBefore.waitForStream() && ours.waitForStream());
    pactl({ "set-sink-input-mute", QString::number(mutedBefore.input()->index), "1" });
    const auto moduleStreams = [] {
        std::vector<SinkInput> found;
        for (const SinkInput& s : sinkInputs()) {
            if (s.client.isEmpty())
                found.push_back(s);
        }
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return !moduleStreams().empty(); }));

    const MediaControl::QuietState state = pause();
    ASSERT_TRUE(state.muted);
    EXPECT_TRUE(muted(other));
    EXPECT_TRUE(muted(mutedBefore));
    EXPECT_FALSE(muted(ours));
    EXPECT_FALSE(moduleStreams().front().muted);

    // A stream that starts while muted is muted too.
    Player late(file, "vocelle_null");
    EXPECT_TRUE(waitFor([&] { return muted(late); }));

    resume(state);
    EXPECT_FALSE(muted(other));
    EXPECT_FALSE(muted(late));
    EXPECT_TRUE(muted(mutedBefore));
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));

    // After the muting ends new streams play.
    Player after(file, "vocelle_null");
    ASSERT_TRUE(after.waitForStream());
    pump(300);
    EXPECT_FALSE(muted(after));
    unloadModule(loopback);
}

TEST_F(MediaControlPulse, TheNextStartUndoesWhatACrashLeftMutedOrDucked)
{
    REQUIRE_PULSE_SERVER();
    const QString file = longTone();
    Player other(file, "vocelle_null");
    ASSERT_TRUE(other.waitForStream());
    pactl({ "set-sink-volume", "vocelle_null", "50%" });
    {
        // This run mutes and ducks, then dies without undoing anything.
        PulseAudioMuting crashed(PulseConnection::control());
        AudioPlatform::setMuting(&crashed);
        ASSERT_TRUE(AudioTap::muteOthers());
        ASSERT_TRUE(MediaControl::duckVolume(0.2f));
        AudioPlatform::setMuting(nullptr);
    }
    ASSERT_TRUE(muted(other));
    orphanUndo();

    MediaControl::undoLeftoverQuieting();
    EXPECT_FALSE(muted(other));
    EXPECT_EQ(sinkVolume("vocelle_null"), (std::vector<int> { 32768, 32768 }));
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));
    pactl({ "set-sink-volume", "vocelle_null", "100%" });
}

TEST_F(MediaControlPulse, AnApplicationWhoseStreamEndedWhileMutedIsNotStartedMuted)
{
    REQUIRE_PULSE_SERVER();
    // The server remembers each application's mute from now on.
    const QString restore = loadModule({ "module-stream-restore", "restore_device=false" });
    ASSERT_FALSE(restore.isEmpty());
    const QString file = longTone();
    auto first = std::make_unique<Player>(file, "vocelle_null");
    ASSERT_TRUE(first->waitForStream());
    const MediaControl::QuietState state = pause();
    ASSERT_TRUE(muted(*first));
    first.reset();

    resume(state);
    Player again(file, "vocelle_null");
    ASSERT_TRUE(again.waitForStream());
    EXPECT_FALSE(muted(again));
    unloadModule(restore);
}
