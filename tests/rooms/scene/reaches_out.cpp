// A scene file that reaches into rooms the scene may not use: the include check refuses it.
#include "scene/code_line.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <wayland-client.h>

#include "front/preferences.h"
#include "geometry/vector3d.h"
#include "platform/x11/x11_window_system.h"
