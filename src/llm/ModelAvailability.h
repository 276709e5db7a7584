#pragma once

#include <QObject>

// Says when the on-device model may have become usable or stopped being so:
// its download finished or failed, or another model became the default.
// Whoever shows the model's availability listens to `changed` and asks the
// model again. The object lives on the main thread; `announce` may be called
// from any thread.
class ModelAvailability : public QObject {
    Q_OBJECT

public:
    static ModelAvailability* shared();
    static void announce();

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
};
