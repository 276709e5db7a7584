#include "fakes/FakeDesktop.h"
#include "insertion/PermissionCheck.h"
#include "insertion/SecureInput.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using PermissionCheck::MicrophoneStatus;

TEST(PermissionCheck, ProblemsMicrophoneFirst)
{
    using P = PermissionProblem;
    EXPECT_EQ(PermissionCheck::problems(true, MicrophoneStatus::notDetermined), QList<P> {});
    EXPECT_EQ(PermissionCheck::problems(true, MicrophoneStatus::authorized), QList<P> {});
    EXPECT_EQ(PermissionCheck::problems(false, MicrophoneStatus::authorized), QList<P> {P::accessibility});
    EXPECT_EQ(PermissionCheck::problems(true, MicrophoneStatus::restricted), QList<P> {P::microphone});
    EXPECT_EQ(PermissionCheck::problems(false, MicrophoneStatus::denied), (QList<P> {P::microphone, P::accessibility}));
    EXPECT_EQ(PermissionProblems::rawValue(P::accessibility), "accessibility");
    EXPECT_EQ(PermissionProblems::allCases().first(), P::accessibility);
}

TEST(PermissionCheck, AdviceNamesWhatIsMissing)
{
    using A = PermissionCheck::DesktopAccess;
    const auto advice = [](A a) { return PermissionCheck::advice(PermissionProblem::accessibility, a); };
    EXPECT_TRUE(advice(A {false, false, false}).contains("X11 session"));
    EXPECT_TRUE(advice(A {true, false, true}).contains("XTEST"));
    EXPECT_TRUE(advice(A {true, true, false}).contains("Install at-spi2-core"));
    // Without a session bus no accessibility bus can be found, installed or not.
    A noSessionBus {true, true, false};
    noSessionBus.sessionBus = false;
    EXPECT_TRUE(advice(noSessionBus).startsWith("Vocelle started without a session bus")) << advice(noSessionBus).toStdString();
    EXPECT_FALSE(advice(noSessionBus).contains("at-spi2-core"));
    EXPECT_TRUE(advice(A {true, true, true, false}).contains("switched off"));
    EXPECT_TRUE(advice(A {true, true, true}).isEmpty());
    // Wayland: the compositor and its virtual keyboard.
    EXPECT_TRUE(advice(A {false, false, true, true, true}).contains("Wayland compositor"));
    EXPECT_TRUE(advice(A {true, false, true, true, true}).contains("no virtual keyboard"));
    // The keyboard refused through the portal: where the dictations go, told
    // alike in the home screen's message and the advice, by whether
    // anything of ours in the background can set the clipboard.
    const auto message = [](A a) { return PermissionCheck::message(PermissionProblem::accessibility, a); };
    const A kde {true, false, true, true, true, true, true};
    EXPECT_TRUE(advice(kde).endsWith("until then dictations are copied to the clipboard."));
    EXPECT_TRUE(message(kde).startsWith("Dictations are copied to the clipboard instead of typed at your cursor."));
    const A gnome {true, false, true, true, true, true, false};
    EXPECT_EQ(message(gnome), "Dictations are not typed at your cursor. The desktop has not let Vocelle use the "
                              "keyboard. Start Vocelle again and allow remote interaction when the desktop asks; "
                              "until then each dictation waits on the home screen, with a Copy button.");
    EXPECT_FALSE(message(gnome).contains("clipboard"));
    EXPECT_TRUE((A {true, true, true}.trusted()));
    EXPECT_FALSE((A {true, true, false}.trusted()));

    FakeKeyEvents keys;
    FakeAccessibility access;
    access.isAvailable = false;
    const A probed = PermissionCheck::probe(keys, access);
    EXPECT_FALSE(probed.accessibilityBus);
    EXPECT_FALSE(probed.trusted());

    // The bus is there but the session's accessibility is off: toolkits keep
    // their text to themselves until it is switched on.
    access.isAvailable = true;
    access.isSwitchedOn = false;
    EXPECT_FALSE(PermissionCheck::probe(keys, access).accessibilityOn);
    access.switchOn();
    EXPECT_TRUE(PermissionCheck::probe(keys, access).accessibilityOn);
}

TEST(SecureInput, NoHolderOnX11)
{
    EXPECT_FALSE(SecureInput::holder());
}

TEST(SecureInput, Message)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(SecureInput::message(std::nullopt, {"Dictate"}));
    EXPECT_FALSE(SecureInput::message(QString("Terminal"), {}));
    EXPECT_EQ(SecureInput::message(QString("Terminal"), {"Dictate", "Ask AI"}),
              QString("Terminal has secure keyboard input switched on, so the Dictate and Ask AI shortcuts "
                      "are blocked right now. Quit Terminal (or finish typing in its password field), or "
                      "add Ctrl or Super to the shortcut."));
    EXPECT_EQ(SecureInput::message(QString("another app"), {"Dictate"}),
              QString("Another app has secure keyboard input switched on, so the Dictate shortcut is "
                      "blocked right now. Quit the app that has a password field open, or add Ctrl or "
                      "Super to the shortcut."));
    EXPECT_TRUE(SecureInput::message(QString("X"), {"Dictate", "Ask AI", "Translate"})
                    ->contains("Dictate, Ask AI, and Translate shortcuts are"));
}

} // namespace
