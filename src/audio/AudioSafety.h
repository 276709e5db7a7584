#pragma once

#include "platform/AudioEngine.h"

#include <QString>

#include <optional>

// Audio-engine calls that may fail by throwing AudioEngine::Fault run in
// here, which turns the fault into a value. Other exceptions pass through.
namespace AudioSafety {

// A fault caught by trap.
struct Raised {
    QString op;
    QString name;
    QString reason;

    // op + " failed: " + reason, or op + " failed (" + name + ")".
    QString errorDescription() const;
};

// Runs `block`; the fault it threw, or nullopt.
template<class Block>
std::optional<AudioEngine::Fault> runCatching(Block&& block)
{
    try {
        block();
    } catch (const AudioEngine::Fault& fault) {
        return fault;
    }
    return std::nullopt;
}

// For calls whose failure must end the caller's sequence.
template<class Body>
std::optional<Raised> trap(const QString& op, Body&& body)
{
    if (const auto fault = runCatching(body))
        return Raised { op, fault->name, fault->reason };
    return std::nullopt;
}

// For calls whose failure is only reported: op + " raised: " + the reason
// (or the fault's name when there is no reason).
template<class Body>
std::optional<QString> contain(const QString& op, Body&& body)
{
    if (const auto fault = runCatching(body))
        return op + QStringLiteral(" raised: ") + (fault->reason.isEmpty() ? fault->name : fault->reason);
    return std::nullopt;
}

} // namespace AudioSafety
