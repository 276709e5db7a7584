#pragma once

#include "audio/MicCandidate.h"

#include <optional>
#include <vector>

// Turns the stored microphone choice, the inputs and the system default
// into the device to record from; nullopt means "follow the system default".
namespace MicRouter {

std::optional<MicCandidate> resolve(const QString& uid, const QString& name, const std::vector<MicCandidate>& inputs,
                                    const std::optional<MicCandidate>& systemDefault);

// The input to use instead of a Bluetooth default: the first plain
// non-built-in input, else the first plain one (plain: not Bluetooth, not
// Continuity Capture, not virtual).
std::optional<MicCandidate> bestFallback(const std::vector<MicCandidate>& candidates);

} // namespace MicRouter
