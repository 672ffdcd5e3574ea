/* The least any GLX program pays for its first frame on this display: open the
 * display, choose a visual like the saver's (RGBA, double-buffered, 16-bit depth),
 * map a window the size of the screen, make a context current, clear, swap. Run by
 * bench/startup.sh beside the saver, with bench/first_swap_clock preloaded, as the
 * floor its start-up is measured against. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fputs("first_frame_floor: cannot open the display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* visual = glXChooseVisual(display, screen, attributes);
    if (!visual) {
        fputs("first_frame_floor: no double-buffered RGBA visual\n", stderr);
        return 1;
    }
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes set = {0};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    set.override_redirect = True;
    const Window window = XCreateWindow(display, root, 0, 0, DisplayWidth(display, screen),
                                        DisplayHeight(display, screen), 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWOverrideRedirect, &set);
    XMapWindow(display, window);
    GLXContext context = glXCreateContext(display, visual, NULL, True);
    if (!context || !glXMakeCurrent(display, window, context)) {
        fputs("first_frame_floor: no OpenGL context\n", stderr);
        return 1;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(display, window);
    XSync(display, False);
    glXMakeCurrent(display, None, NULL);
    glXDestroyContext(display, context);
    XCloseDisplay(display);
    return 0;
}
