#pragma once

#include <QUrl>

class QObject;
class QQmlEngine;
class QQuickRenderControl;
class QQuickWindow;

// What an engine needs to load the Vocelle module's QML: the application,
// the QML tests and the screenshot renderer all go through here.
namespace QmlModule {

// Adds the module's resource path to the engine's imports (Qt 6.4 does not
// look there by itself; without it `import Vocelle` fails with a warning),
// and serves the bundled symbols as image://symbol/<name>/<rrggbb>.
void prepare(QQmlEngine& engine);

// The main window, "main".
QUrl mainWindow();

// Lets the assistant controllers make their windows (windows/<view>.qml) on
// `engine`. The windows are children of `owner`, which must go before the
// engine does; forgetAssistantWindows() undoes this.
void provideAssistantWindows(QQmlEngine& engine, QObject* owner);
void forgetAssistantWindows();
// The status pill's view.
QUrl hudView();
// A window showing the status pill's view on `engine`, or nullptr (with a
// line in the log) when the view does not load. The caller owns it.
QQuickWindow* makeHudView(QQmlEngine& engine, QObject* session = nullptr);
// The same pill in a window rendered through `control` (never shown itself).
QQuickWindow* makeOffscreenHudView(QQmlEngine& engine, QQuickRenderControl* control);

} // namespace QmlModule
