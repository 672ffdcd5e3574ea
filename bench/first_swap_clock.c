/* Loaded with LD_PRELOAD into the saver by bench/startup.sh: at the program's
 * first glXSwapBuffers, once the X server has the frame (a round trip after the
 * swap), writes the milliseconds since FIRST_SWAP_START (the launching shell's
 * $EPOCHREALTIME just before exec) to FIRST_SWAP_FILE. The program itself is
 * unchanged: no timing code or log line in the product. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int swapped;

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    if (swapped++) return;
    XSync(display, False);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* start = getenv("FIRST_SWAP_START");
    const char* path = getenv("FIRST_SWAP_FILE");
    if (!start || !path) return;
    const double elapsed = (now.tv_sec + now.tv_nsec * 1e-9 - strtod(start, NULL)) * 1000.0;
    FILE* file = fopen(path, "w");
    if (!file) return;
    fprintf(file, "%.1f\n", elapsed);
    fclose(file);
}
