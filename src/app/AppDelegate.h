#pragma once

#include <QObject>

#include <functional>

class ShellServices;

// The launch hook and the orderly quit. Sheets (transient windows and
// the dialogs shown inside the main window) are asked to close before the
// application ends: they listen to `closeSheets`.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The one object that posts the close-sheets notification.
    static AppDelegate* instance();

    // Starts the updater with automatic checks as the settings say.
    static void applicationDidFinishLaunching(ShellServices& shell);

    // Closes sheets (up to 8 tries, 0.25 s apart), then ends the
    // application; exits at once with status 0 when a sheet refuses.
    static void quit();
    // The same way out, after which the program starts again from its file
    // (a newer one, once the package was upgraded). The application hands
    // over how it starts itself; until then restart() only quits.
    static void restart();
    static bool restarting();
    static void setRelaunch(std::function<void()> relaunch);
    static void endSheets();
    static bool hasSheets();
    static void afterSheetsClose(int attemptsLeft, std::function<void()> done);

    Q_INVOKABLE void requestQuit() { quit(); }
    Q_INVOKABLE void requestRestart() { restart(); }

Q_SIGNALS:
    // "VocelleCloseSheets": every open sheet dismisses itself.
    void closeSheets();
    // The program was started again: its window comes forward, with what
    // the user has not finished there (the first-run setup).
    void askedForAgain();

private:
    using QObject::QObject;
};
