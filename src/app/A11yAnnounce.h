#pragma once

#include <QString>

class QObject;

// Short spoken messages for screen-reader users.
namespace A11yAnnounce {

// Posts the text for the focused window, else the main window, else the
// application. High priority is reserved for the paste-fallback
// explanation. An empty text posts nothing.
void say(const QString& text, bool high);

// The element that speaks: the focused window, else the window "main",
// else the application object.
QObject* announcingElement();

} // namespace A11yAnnounce
