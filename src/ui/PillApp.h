#pragma once

// `vocelle --pill`: the status pill drawn for the running application where
// its Wayland compositor offers no layer surfaces (see XwaylandPill), as a
// client of the compositor's X server. It loads nothing but the pill's view
// (no speech engine, no language model, no session), shows what the
// application sends and tells it which button was pressed; it ends with the
// application.
namespace PillApp {

// True when the arguments ask for the pill.
bool wanted(int argc, char** argv);
int run(int argc, char** argv);

} // namespace PillApp
