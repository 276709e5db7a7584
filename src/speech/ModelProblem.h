#pragma once

// Why a speech model could not be had, as far as its loader can tell: what
// the screens name as the cause of a failed load.
enum class ModelProblem {
    none,
    connection,  // the model hub could not be reached, or the download broke off
    server,      // the hub answered with an error
    badDownload, // what arrived was not the expected file
    damagedFile, // the copy on this computer is damaged, and no new one could be had
    disk,        // the file could not be written
    unusable,    // a sound file the engine could not load, or a model it does not know
};
