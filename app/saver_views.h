#pragma once
// Creating the saver's view on a host's surface, in the order the view expects.
#include <memory>

#include "app/command_line.h"
#include "front/korvel3d_ss_view.h"
#include "platform/gl_surface.h"

// The view over the whole surface, set up with the stored preferences and the
// command line's overrides and its frame-rate cap. A view whose surface gives no context is returned
// blank (glView none), as the saver does.
std::unique_ptr<Korvel3DSSView> MakeSaverView(GLSurface& surface, const CommandLine& line);
