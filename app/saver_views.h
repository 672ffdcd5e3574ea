#pragma once
// Creating the saver's view on a host's surface, in the order the view expects.
#include <memory>

#include "app/command_line.h"
#include "front/korvel3d_ss_view.h"
#include "platform/gl_surface.h"

// One source of truth per host, with the command line's overrides on top:
//  - XScreenSaver's hack (HostMode::Hack): its settings are the whole truth, and it leaves
//    out an option whose value is the settings file's default, so an absent option means
//    the preference table's default; the key file is never read.
//  - --render, and the hack with --stored-settings (mate-screensaver's theme, which has no
//    dialog): the key file as it is, read without writing (no folder, lock or file is made,
//    nothing is kept aside or reset); a file without the version mark gives the defaults.
//  - every other mode: the module's store, read as the saver reads it (ReadPreferences).
Korvel3DSSView::PreferenceSource PreferenceSourceFor(const CommandLine& line);

// The view over the whole surface, set up from the mode's preference source and with the
// command line's frame-rate cap, showing the frame rate when it asks for it. A view whose
// surface gives no context is returned blank (glView none), as the saver does.
std::unique_ptr<Korvel3DSSView> MakeSaverView(GLSurface& surface, const CommandLine& line);
