#pragma once

#include <QString>

// An input device with its transport flags, for choosing the microphone.
struct MicCandidate {
    quint32 id = 0;
    QString uid;
    QString name;
    bool isBluetooth = false; // Bluetooth itself, or an aggregate that counts as Bluetooth
    bool isBuiltIn = false;
    bool isContinuityCapture = false;
    bool isVirtual = false; // virtual or aggregate

    bool operator==(const MicCandidate&) const = default;
};
