#pragma once

#include <QString>

#include <functional>

class QObject;
class QWindow;

// Builds the window of an assistant controller. The windows are drawn by the
// QML module, which sits above this layer: the application installs a
// factory once its QML engine exists. Without one no window is made and the
// controllers keep working on their sessions alone. Main thread.
namespace AssistantWindowFactory {

// `view` names the window ("ChatWindow", "BrainstormWindow"); `controller`
// is handed to it. Returns a hidden window, or null; a window made here
// remembers its state each time it is closed, for bringToFront().
using Factory = std::function<QWindow*(const QString& view, QObject* controller)>;

void install(Factory factory);
QWindow* make(const QString& view, QObject* controller);

// Places a new window in the middle of the screen under the pointer.
void centre(QWindow* window);
// Shows the window as it was when it was closed (maximised stays so),
// un-minimises it, raises it and asks for the keyboard focus. An open window
// keeps its size and state.
void bringToFront(QWindow* window);

} // namespace AssistantWindowFactory
