#include "storage/DataFolder.h"
#include "storage/JsonFile.h"
#include "audio/AudioDevices.h"
#include "audio/MediaControl.h"
#include "audio/QuietUndo.h"
#include "fakes/FakeAudioPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <gtest/gtest.h>


namespace {

class MediaControlTest : public ::testing::Test {
protected:
    FakeAudioPlatform platform;
    FakeAudioDevices& devices = platform.devices;
    FakeAppAudioMuting& muting = platform.muting;

    void SetUp() override
    {
        QFile::remove(QuietUndo::path());
        devices.outputs[7] = FakeAudioDevices::Output { "speakers", 0.5f };
        devices.defaultOut = 7;
        muting.playing = {
            { { 40, 100, "sink-input-by-application-name:Music" }, false },
            { { 41, 101, "sink-input-by-application-name:Video" }, true },
        };
    }
    void TearDown() override
    {
        if (QFileInfo(DataFolder::path()).isFile())
            QFile::remove(DataFolder::path());
        QFile::remove(QuietUndo::path());
    }

    // Leaves no place to keep the undo: a file stands where the data folder goes.
    static void blockDataFolder()
    {
        QDir(DataFolder::path()).removeRecursively();
        QFile blocker(DataFolder::path());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    QJsonObject undo() { return JsonFile::readObject(QuietUndo::path()).object; }

    MediaControl::QuietState pause()
    {
        MediaControl::QuietState state;
        MediaControl::pauseOthersAsync([&](MediaControl::QuietState s) { state = s; });
        MediaControl::queue().waitForDone();
        return state;
    }

    // Hands this process's entry to a process that has ended.
    void orphanUndo()
    {
        QJsonObject all = undo();
        ASSERT_EQ(all.size(), 1);
        const QJsonValue entry = all.begin().value();
        QFile::remove(QuietUndo::path());
        JsonFile::write(QuietUndo::path(), QJsonObject { { "2147483646:1", entry } });
    }
};

} // namespace

TEST_F(MediaControlTest, DucksTheDefaultOutputAndKeepsTheUndoUntilItIsRestored)
{
    const auto ducked = MediaControl::duckVolume(0.2f);
    ASSERT_TRUE(ducked);
    EXPECT_EQ(ducked->device, 7u);
    EXPECT_EQ(ducked->volume, 0.5f);
    EXPECT_FLOAT_EQ(*devices.outputs[7].volume, 0.1f);
    const QJsonObject entry = undo().begin().value().toObject();
    EXPECT_EQ(entry.value("duck").toObject().value("output").toString(), "speakers");
    EXPECT_FLOAT_EQ(float(entry.value("duck").toObject().value("volume").toDouble()), 0.5f);

    // Putting the volume back, as the session does, ends the undo.
    ASSERT_TRUE(AudioDevices::setOutputVolume(ducked->device, ducked->volume));
    EXPECT_EQ(*devices.outputs[7].volume, 0.5f);
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));
}

// A boosted output (above 100 %) put back as it was ends its undo too: a
// later start must not find it and raise the output again.
TEST_F(MediaControlTest, BoostedOutputPutBackEndsTheUndo)
{
    devices.maxVolume = 32768.0f; // as the audio server reports its top
    devices.outputs[7].volume = 1.5f;
    const auto ducked = MediaControl::duckVolume(0.2f);
    ASSERT_TRUE(ducked);
    EXPECT_FLOAT_EQ(*devices.outputs[7].volume, 0.3f);
    ASSERT_TRUE(AudioDevices::setOutputVolume(ducked->device, ducked->volume));
    EXPECT_EQ(*devices.outputs[7].volume, 1.5f);
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));
}

// What the file says is not written back unless it makes sense: a volume
// that is no number, not above 0, above what ducking ever puts back (though
// the audio server would take it), or not above the ducked one leaves the
// output as it is (and the entry goes).
TEST_F(MediaControlTest, LeftoverVolumesAreCheckedBeforeTheyAreWritten)
{
    devices.maxVolume = 32768.0f; // as the audio server reports its top
    struct Case {
        const char* what;
        QJsonValue volume;
        QJsonValue ducked;
    };
    const Case cases[] = {
        {"above what ducking puts back", 3.0, 0.1},
        {"far above it", 30000.0, 0.1},
        {"not a number", "loud", 0.1},
        {"missing", QJsonValue(), 0.1},
        {"negative", -0.5, 0.1},
        {"ducked above it", 0.05, 0.1},
    };
    for (const Case& c : cases) {
        devices.outputs[7].volume = 0.1f;
        devices.volumeSets.clear();
        const QJsonObject duck {{"output", "speakers"}, {"volume", c.volume}, {"ducked", c.ducked}};
        ASSERT_TRUE(JsonFile::write(QuietUndo::path(), QJsonObject {{"2147483646:1", QJsonObject {{"duck", duck}}}}));
        MediaControl::undoLeftoverQuieting();
        EXPECT_TRUE(devices.volumeSets.empty()) << c.what;
        EXPECT_EQ(*devices.outputs[7].volume, 0.1f) << c.what;
        EXPECT_FALSE(QFile::exists(QuietUndo::path())) << c.what;
    }
}

TEST_F(MediaControlTest, LeavesQuietOrUnwritableOutputsAlone)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        { "volume at 0.001", [&] { devices.outputs[7].volume = 0.001f; } },
        { "no volume", [&] { devices.outputs[7].volume.reset(); } },
        { "no default output", [&] { devices.defaultOut = 0; } },
        { "volume not settable", [&] { devices.outputs[7].settable = false; } },
        { "write fails", [&] { devices.outputs[7].writeFails = true; } },
        { "undo cannot be kept", [&] { blockDataFolder(); } },
        { "louder than ducking puts back", [&] {
             devices.maxVolume = 32768.0f;
             devices.outputs[7].volume = 2.0f;
         } },
    };
    for (const Case& c : cases) {
        SetUp();
        devices.volumeSets.clear();
        c.setUp();
        EXPECT_FALSE(MediaControl::duckVolume(0.2f)) << c.what;
        EXPECT_TRUE(devices.volumeSets.empty()) << c.what;
        EXPECT_TRUE(undo().isEmpty()) << c.what;
        TearDown();
        devices.outputs[7] = FakeAudioDevices::Output { "speakers", 0.5f };
        devices.defaultOut = 7;
    }
}

TEST_F(MediaControlTest, MutesOtherApplicationsUntilResumed)
{
    const MediaControl::QuietState state = pause();
    ASSERT_TRUE(state.muted);
    EXPECT_TRUE(muting.muted(40));
    muting.start({ 42, 102, "sink-input-by-application-name:Radio" });
    EXPECT_TRUE(muting.muted(42));
    const QJsonArray saved = undo().begin().value().toObject().value("muted").toArray();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[1].toObject().value("restoreKey").toString(), "sink-input-by-application-name:Radio");

    MediaControl::resumeOthersAsync(state);
    MediaControl::queue().waitForDone();
    EXPECT_FALSE(muting.muted(40));
    EXPECT_FALSE(muting.muted(42));
    EXPECT_TRUE(muting.muted(41)); // muted before: left as it was
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));

    muting.available = false;
    EXPECT_FALSE(pause().muted);
    MediaControl::resumeOthersAsync({});
    MediaControl::queue().waitForDone();

    // Without a place for the undo nothing is muted.
    muting.available = true;
    blockDataFolder();
    pause();
    EXPECT_FALSE(muting.muted(40));
}

TEST_F(MediaControlTest, NextStartUndoesWhatAnEndedRunLeftBehind)
{
    ASSERT_TRUE(MediaControl::duckVolume(0.2f));
    ASSERT_TRUE(pause().muted);
    orphanUndo();
    MediaControl::undoLeftoverQuieting();
    EXPECT_EQ(*devices.outputs[7].volume, 0.5f);
    ASSERT_EQ(muting.unmuteCalls.size(), 1u);
    EXPECT_EQ(muting.unmuteCalls[0],
              (std::vector<AppAudioMuting::Stream> { { 40, 100, "sink-input-by-application-name:Music" } }));
    EXPECT_FALSE(QFile::exists(QuietUndo::path()));

    // A volume the user changed since is theirs.
    ASSERT_TRUE(MediaControl::duckVolume(0.2f));
    orphanUndo();
    devices.outputs[7].volume = 0.3f;
    MediaControl::undoLeftoverQuieting();
    EXPECT_EQ(*devices.outputs[7].volume, 0.3f);
}

TEST_F(MediaControlTest, EntriesOfRunningProcessesAreNotTouched)
{
    ASSERT_TRUE(MediaControl::duckVolume(0.2f));
    // This process's own entry is not a leftover.
    MediaControl::undoLeftoverQuieting();
    EXPECT_FLOAT_EQ(*devices.outputs[7].volume, 0.1f);
    EXPECT_TRUE(QFile::exists(QuietUndo::path()));
    EXPECT_TRUE(QuietUndo::leftovers().empty());
}
