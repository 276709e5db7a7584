#pragma once

// The main window's screens, in sidebar order.
enum class Tab {
    home,
    history,
    stats,
    dictionary,
    snippets,
    training,
    general,
    cleanup,
    dictating,
    appearance,
    privacy,
    about,
};
