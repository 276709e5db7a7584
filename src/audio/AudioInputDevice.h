#pragma once

#include <QHashFunctions>
#include <QString>

// One row of the input-device list.
struct AudioInputDevice {
    quint32 deviceID = 0;
    QString uid;
    QString name;

    // The uid, or "dev" + the device id when the uid is empty.
    QString id() const { return uid.isEmpty() ? QStringLiteral("dev") + QString::number(deviceID) : uid; }

    bool operator==(const AudioInputDevice&) const = default;
};

inline size_t qHash(const AudioInputDevice& d, size_t salt = 0)
{
    return qHashMulti(salt, d.deviceID, d.uid, d.name);
}
