#pragma once

// A pointer of the desktop portal's remote desktop session, for tests on a
// compositor without input devices of its own (KWin --virtual): moves by
// steps and clicks, as a user's mouse does.
#include <QObject>
#include <QString>

class PortalPointer : public QObject {
public:
    // Asks the portal for the session and, with `wait`, waits for it; check
    // ready(). Without, the caller waits for settled() (answering a question
    // the desktop asks first, as KDE Plasma 6 does).
    explicit PortalPointer(bool wait = true);
    ~PortalPointer() override;

    bool ready() const { return ready_; }
    bool settled() const { return ready_ || failed_; }
    // Moves the pointer to this point of the output (from its top left
    // corner); false if the portal refused.
    bool moveTo(int x, int y);
    // Presses and releases the left button; false if the portal refused.
    bool click();

private:
    bool call(const QString& method, const QVariantList& arguments);

    QString session_;
    bool ready_ = false;
    bool failed_ = false;
};
