#pragma once

#include <QByteArray>
#include <QList>

typedef struct _XDisplay Display;

// The X11 desktops' startup notification: a launcher shows a busy pointer
// for a program it started with DESKTOP_STARTUP_ID until that program says
// its start is over. The toolkit says so when the first window shows; a
// start that shows no window of its own (it hands over to a running copy)
// says it here.
namespace X11StartupNotice {

// The "remove" message for `id`, in the chunks the X server carries.
QList<QByteArray> removeChunks(const QByteArray& id);
// Sends it to the root window of `display`; false without a display or id.
bool remove(Display* display, const QByteArray& id);

} // namespace X11StartupNotice
