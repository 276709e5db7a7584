#pragma once

// The layer-shell protocol's generated header names an argument
// "namespace", which C++ reserves.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
