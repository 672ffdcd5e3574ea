/* Loaded with LD_PRELOAD into the saver by bench/startup.sh: at the program's
 * first glXSwapBuffers, once the X server has the frame (a round trip after the
 * swap), writes to FIRST_SWAP_FILE the milliseconds since FIRST_SWAP_START (the
 * launching shell's $EPOCHREALTIME just before exec) and the process's CPU
 * milliseconds so far (every thread: a busy machine stretches the first figure,
 * hardly the second). The program itself is unchanged: no timing code or log
 * line in the product. With FIRST_SWAP_EXIT set the process ends right there,
 * so a run under a real-time scheduling class takes the processors no longer. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int swapped;

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static void (*real)(Display*, GLXDrawable);
    if (!real) real = (void (*)(Display*, GLXDrawable))dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    if (swapped++) return;
    XSync(display, False);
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
