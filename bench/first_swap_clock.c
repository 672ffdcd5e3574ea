/* Loaded with LD_PRELOAD into a program by bench/startup.sh: at the program's
 * first buffer swap, writes to FIRST_SWAP_FILE the milliseconds since
 * FIRST_SWAP_START (the launching shell's $EPOCHREALTIME just before exec) and
 * the process's CPU milliseconds so far (every thread: a busy machine stretches
 * the first figure, hardly the second). After glXSwapBuffers it waits for the X
 * server to hold the frame (a round trip); after eglSwapBuffers (glmatrix draws
 * through EGL, whose display gives no X connection to wait on) it takes the time
 * as the call returns. The programs themselves are unchanged: no timing code or
 * log line in the product. With FIRST_SWAP_EXIT set the process ends right there,
 * so a run under a real-time scheduling class takes the processors no longer. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int swapped;

static void note_first_swap(void) {
    struct timespec now, cpu;
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const char* start = getenv("FIRST_SWAP_START");
    const char* path = getenv("FIRST_SWAP_FILE");
    if (!start || !path) return;
    const double elapsed = (now.tv_sec + now.tv_nsec * 1e-9 - strtod(start, NULL)) * 1000.0;
    /* Written aside and renamed: the waiting script never reads half a line. */
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.part", path);
    FILE* file = fopen(temporary, "w");
    if (!file) return;
    fprintf(file, "%.1f %.1f\n", elapsed, (cpu.tv_sec + cpu.tv_nsec * 1e-9) * 1000.0);
    if (fclose(file) == 0) rename(temporary, path);
    if (getenv("FIRST_SWAP_EXIT")) _exit(0);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    if (swapped++) return;
    XSync(display, False);
    note_first_swap();
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))dlsym(RTLD_NEXT, "eglSwapBuffers");
    const EGLBoolean done = real(display, surface);
    if (!swapped++) note_first_swap();
    return done;
}
