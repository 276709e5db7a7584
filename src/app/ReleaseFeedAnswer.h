#pragma once

#include <QString>

#include <optional>

// What one read of the release feed came to: the newest acceptable version
// tag, or why the feed gave none.
struct ReleaseFeedAnswer {
    enum class Problem {
        none,       // the feed was read (a version, or no release that qualifies)
        noAddress,  // the build names no feed address
        offline,    // the feed's host could not be reached, or did not answer in time
        unreadable, // it answered, but with no version list that could be read
    };
    std::optional<QString> version;
    Problem problem = Problem::none;
};
