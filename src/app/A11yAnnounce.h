#pragma once

#include <QString>

class QObject;

// Short spoken messages for screen-reader users.
namespace A11yAnnounce {

// Speaks the text through a notification element that stands under the
// focused window, else the main window, else the application. With Qt 6.8
// and later the toolkit's announcement event carries it, assertive when
// `high` (reserved for the paste-fallback explanation), else polite; before
// that the element shows itself, which screen readers speak as a
// notification, in turn. An empty text posts nothing.
void say(const QString& text, bool high);

// The element the notification stands under: the focused window, else the
// window "main", else the application object.
QObject* announcingElement();

// The accessible element that spoke last (null before the first
// announcement): its role is Notification and its name the text.
QObject* lastNotice();

} // namespace A11yAnnounce
