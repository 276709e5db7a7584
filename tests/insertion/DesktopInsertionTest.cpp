// The session's view of insertion: outcomes and learn contexts cross the
// seam intact, and a watcher made from them reports edits.
#include "fakes/FakeAudioDevices.h"
#include "fakes/FakeDesktop.h"
#include "platform/AudioPlatform.h"
#include "insertion/DesktopInsertion.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(DesktopInsertion, PasteAndWatchThroughTheSeam)
{
    FakeDesktop d;
    const RunningApp editor {5, "org.example.editor", "Editor", 5};
    d.windows.front = editor;
    auto field = d.access.addField(editor.pid, "I saw ");
    DesktopInsertion insertion(d.services());

    const auto out = QCoro::waitFor(insertion.paste("their car", editor));
    EXPECT_EQ(out.how, "system-events");
    ASSERT_TRUE(out.learn);
    EXPECT_EQ(out.learn->prefix, "I saw ");
    EXPECT_EQ(DesktopInsertion::fromSession(*out.learn).element.get(), field.get());

    QList<QPair<QString, QString>> reports;
    auto watcher = insertion.makeEditWatcher(*out.learn, [&](const QString& a, const QString& b) {
        reports.append({a, b});
    });
    watcher->start(25);
    d.access.userEdit(field, "I saw there car");
    QEventLoop loop;
    QTimer::singleShot(3300, &loop, &QEventLoop::quit); // the watcher's quiet time
    loop.exec();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (QPair<QString, QString> {"their car", "there car"}));
    watcher->stop();
}

TEST(DesktopInsertion, PermissionsAndSecureInput)
{
    FakeDesktop d;
    DesktopInsertion insertion(d.services());
    using P = InsertionServices::PermissionProblem;
    using M = InsertionServices::MicAuthorization;
    // The microphone row shows exactly when there is nothing to record from;
    // a dictation is never refused as if a permission were missing.
    FakeAudioDevices devices;
    AudioPlatform::setDevices(&devices);
    EXPECT_EQ(insertion.microphoneAuthorization(), M::authorized);
    EXPECT_EQ(insertion.problems(false, M::authorized), (QList<P> {P::microphone, P::accessibility}));
    devices.list = std::vector<AudioDeviceService::Device> {FakeAudioDevices::input(7, "Desk mic", "mic-7")};
    EXPECT_EQ(insertion.problems(true, M::authorized), QList<P> {});
    EXPECT_EQ(insertion.problems(false, M::denied), (QList<P> {P::microphone, P::accessibility}));
    AudioPlatform::setDevices(nullptr);
    EXPECT_FALSE(insertion.secureInputHolder());
    insertion.requestAccessibilityTrust();
    EXPECT_EQ(d.access.switchOnCalls, 1);
}

} // namespace
