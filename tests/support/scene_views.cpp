/*
 * Loads the fixed-function projection and model-view matrices the scene tests view the field
 * through, and replays rand() sequences.
 */
#include "tests/support/scene_views.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

#include "geometry/frustum.h"

std::vector<int> Draws(unsigned seed, int n) {
    // Reseeding the global generator makes the values match what code drawing after srand(seed)
    // gets; the generator is left n draws further on.
    srand(seed);
    std::vector<int> values(n);
    for (int& v : values) v = rand();
    return values;
}

void LoadRestView(bool withFrustum) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Looking toward -z from z 25, with near 1 and far 100, depths from z 24 down to z -75 are
    // kept.
    gluPerspective(45.0, 4.0 / 3.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 25, 0, 0, -1, 0, 1, 0);
    if (withFrustum) ExtractFrustum();
}

void LoadHostView(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The float division keeps the fraction: 640x360 gives about 1.78, where integer division
    // would give 1.
    gluPerspective(45.0, static_cast<float>(width) / static_cast<float>(height), 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
