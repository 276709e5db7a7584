#pragma once

// The register of the application the text goes into.
enum class AppTone {
    Formal,
    Casual,
    Neutral,
};
