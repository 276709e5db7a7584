#pragma once

// Whether a compositing manager runs on the X screen (it owns the selection
// _NET_WM_CM_S<screen>): only then are translucent windows blended.
namespace X11Compositor {

bool running();

} // namespace X11Compositor
