// The Stats screen of the real application over AT-SPI on the private
// desktop: the typing speed as a screen-reader or keyboard user sets it.
#include "e2e/AppUi.h"
#include "e2e/EndToEndRun.h"
#include "platform/DesktopTarget.h"
#include "platform/DesktopTests.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#undef signals
#include <atspi/atspi.h>

// Last: Xlib's macros clash with names above.
#include <X11/keysym.h>

namespace {

// Counts the value changes the bus tells of.
class ValueWatch {
public:
    ValueWatch()
    {
        listener_ = atspi_event_listener_new(&ValueWatch::onEvent, this, nullptr);
        atspi_event_listener_register(listener_, kEvent, nullptr);
    }
    ~ValueWatch()
    {
        atspi_event_listener_deregister(listener_, kEvent, nullptr);
        g_object_unref(listener_);
    }
    int events() const { return events_; }

private:
    static constexpr const char* kEvent = "object:property-change:accessible-value";
    static void onEvent(AtspiEvent* event, void* self)
    {
        if (event->source && atspi_accessible_get_role(event->source, nullptr) == ATSPI_ROLE_SPIN_BUTTON)
            ++static_cast<ValueWatch*>(self)->events_;
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }
    AtspiEventListener* listener_ = nullptr;
    int events_ = 0;
};

} // namespace

TEST(StatsScreenDesktop, TypingSpeedTakesAValueAndTheArrowKeysAndTellsEachChange)
{
    REQUIRE_DESKTOP();
    if (atspi_init() > 1)
        GTEST_SKIP() << "no accessibility bus";
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    WindowManager wm;
    ASSERT_TRUE(wm.running());
    ValueWatch watch;

    EndToEndRun::Setup setup;
    setup.speechFile = QStringLiteral(VOCELLE_TEST_MODELS_DIR "/whisper-tiny.bin");
    setup.style = QStringLiteral("raw");
    setup.waitUntilIdle = false;
    setup.settings = QJsonObject {{"typingWpm", 40}};
    EndToEndRun run(setup);
    ASSERT_TRUE(run.keepOneDictation());
    QString why;
    ASSERT_TRUE(run.start(&why)) << why.toStdString();

    AppUi ui(run.pid());
    ASSERT_TRUE(spinUntil([&] { return ui.names(ATSPI_ROLE_LIST_ITEM).contains("Stats"); }, 30000));
    ASSERT_TRUE(ui.show("Stats"));
    const QString name = QStringLiteral("Your typing speed in words per minute");
    const auto shown = [&] {
        double value = -1;
        ui.with(ATSPI_ROLE_SPIN_BUTTON, name, [&](AtspiAccessible* acc) {
            if (AtspiValue* v = atspi_accessible_get_value_iface(acc)) {
                value = atspi_value_get_current_value(v, nullptr);
                g_object_unref(v);
            }
        });
        return value;
    };
    const auto stored = [&] {
        QFile config(run.home() + QStringLiteral("/.vocelle/config.json"));
        return config.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(config.readAll()).object()["typingWpm"].toInt(-1) : -1;
    };
    const auto set = [&](double value) {
        ui.with(ATSPI_ROLE_SPIN_BUTTON, name, [&](AtspiAccessible* acc) {
            if (AtspiValue* v = atspi_accessible_get_value_iface(acc)) {
                atspi_value_set_current_value(v, value, nullptr);
                g_object_unref(v);
            }
        });
    };
    ASSERT_TRUE(spinUntil([&] { return shown() == 40; }, desktopPatienceMs))
        << "no typing speed of 40 to read: " << shown() << "; spin boxes: "
        << ui.names(ATSPI_ROLE_SPIN_BUTTON).join(" | ").toStdString();

    // A value a screen reader sets is taken, within the range.
    set(60);
    EXPECT_TRUE(spinUntil([&] { return stored() == 60 && shown() == 60; }, desktopPatienceMs))
        << "stored " << stored() << ", shown " << shown();
    set(300);
    EXPECT_TRUE(spinUntil([&] { return stored() == 250 && shown() == 250; }, desktopPatienceMs))
        << "stored " << stored() << ", shown " << shown();

    // With the keyboard on it, the arrow keys step it and each change is
    // told on the bus, where a screen reader says it.
    bool focused = false;
    ui.with(ATSPI_ROLE_SPIN_BUTTON, name, [&](AtspiAccessible* acc) {
        if (AtspiComponent* c = atspi_accessible_get_component_iface(acc)) {
            focused = atspi_component_grab_focus(c, nullptr);
            g_object_unref(c);
        }
    });
    ASSERT_TRUE(focused) << "the typing speed takes no keyboard";
    ASSERT_TRUE(spinUntil([&] {
        bool on = false;
        ui.with(ATSPI_ROLE_SPIN_BUTTON, name, [&](AtspiAccessible* acc) {
            AtspiStateSet* states = atspi_accessible_get_state_set(acc);
            on = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
            if (states)
                g_object_unref(states);
        });
        return on;
    }, desktopPatienceMs)) << "the typing speed does not say it has the keyboard";
    const int before = watch.events();
    const struct {
        unsigned long key;
        int value;
    } steps[] = {{XK_Down, 249}, {XK_Left, 248}, {XK_Page_Down, 238}, {XK_Up, 239}, {XK_Home, 10}, {XK_Right, 11}};
    int told = before;
    for (const auto& step : steps) {
        AppUi::tap(step.key);
        EXPECT_TRUE(spinUntil([&] { return stored() == step.value && shown() == step.value; }, desktopPatienceMs))
            << "after key " << step.key << ": stored " << stored() << ", shown " << shown();
        EXPECT_TRUE(spinUntil([&] { return watch.events() > told; }, desktopPatienceMs))
            << "the change to " << step.value << " was not told";
        told = watch.events();
    }
}
