// A scene file that includes only what the scene may use: the include check accepts it.
#include "scene/code_line.h"

#include <GL/gl.h>
#include <vector>

#include "diag/error_reporters.h"
#include "geometry/frustum.h"
#include "resources/texture.h"
