#pragma once

// A pointer of the desktop portal's remote desktop session, for tests on a
// compositor without input devices of its own (KWin --virtual): moves by
// steps and clicks, as a user's mouse does.
#include <QObject>
#include <QString>

class PortalPointer : public QObject {
public:
    // Asks the portal for the session and waits for it; check ready().
    PortalPointer();
    ~PortalPointer() override;

    bool ready() const { return ready_; }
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
