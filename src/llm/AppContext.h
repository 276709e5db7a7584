#pragma once

#include "llm/AppTone.h"

#include <QString>

#include <optional>

// The register of the application the text goes into, from its id alone.
namespace AppContext {

AppTone tone(const std::optional<QString>& bundleID);

} // namespace AppContext
