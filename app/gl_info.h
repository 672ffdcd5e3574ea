#pragma once
// `korvel3d --gl-info`: what a problem report needs: the program's version and
// data files, the session, the preferences in force, the GLX path and visual,
// the headless EGL renderer, and the display capability table, one block per display.
#include <cstdio>

void PrintGLInfo(FILE* out);
