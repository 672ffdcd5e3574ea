/* Loaded with LD_PRELOAD into a GL program under test: counts buffer swaps
 * (glXSwapBuffers, and eglSwapBuffers for programs that draw through EGL) per
 * drawable, so that every program in the frame benchmark (ours and the peers,
 * which print their frame rates in different ways or only on screen) is
 * counted the same way. After each swap it rewrites SWAP_COUNT_FILE with one
 * line "DRAWABLE COUNT" per drawable seen. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kMaxDrawables = 16 };

static uintptr_t drawables[kMaxDrawables];
static unsigned long long counts[kMaxDrawables];
static int used;
static int fd = -2;

static void Count(uintptr_t drawable) {
    int i = 0;
    while (i < used && drawables[i] != drawable) ++i;
    if (i == used) {
        if (used == kMaxDrawables) return;
        drawables[used++] = drawable;
    }
    ++counts[i];

    if (fd == -2) {
        const char* path = getenv("SWAP_COUNT_FILE");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }
    if (fd < 0) return;
    /* Fixed-width lines: a reader never sees a shorter text over a longer one's tail. */
    char text[kMaxDrawables * 42];
    int length = 0;
    for (int k = 0; k < used; ++k)
        length += snprintf(text + length, sizeof text - length, "%20llu %20llu\n", (unsigned long long)drawables[k],
                           counts[k]);
    if (pwrite(fd, text, length, 0) < 0) return;
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    Count(drawable);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
    const EGLBoolean done = real(display, surface);
    Count((uintptr_t)surface);
    return done;
}
