#pragma once
// The platform seam: one connection to a display server (X11 or Wayland) that
// lists monitors, makes the saver's windows, waits for and hands out their
// input. The hosts in app/ use only this header and the ones it includes;
// each back end lives in its own folder (platform/x11/, platform/wayland/)
// and is reached only through app/backends.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl_surface.h"
#include "platform/input_event.h"
#include "platform/monitor.h"

// A window the saver draws into.
class SaverWindow : public GLSurface {
public:
    // Shows the window and waits until the server has put it on screen.
    virtual void show() = 0;
    // The user's input and the window's end since the last call, oldest first.
    virtual std::vector<InputEvent> takeEvents() = 0;
    // True once the window is gone (another client destroyed it, the output went away).
    virtual bool lost() const = 0;
    // Why the window draws no frame now ("waiting for the compositor": the last one has not
    // been shown, and a compositor does not show a hidden surface); "" while it may draw.
    virtual std::string pausedReason() const { return ""; }
    // Sends all keyboard and pointer input to this window, as a full-screen saver
    // must; false when another client holds them.
    virtual bool grabInput() { return true; }
    // Called with the new size in buffer pixels whenever the window is resized.
    void setResizeHandler(std::function<void(int width, int height)> handler) { resizeHandler_ = std::move(handler); }

protected:
    void resized(int width, int height) {
        if (resizeHandler_) resizeHandler_(width, height);
    }

private:
    std::function<void(int, int)> resizeHandler_;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual const char* name() const = 0;  // "X11", "Wayland"

    // Every monitor, in the server's order; never empty while connected.
    virtual std::vector<Monitor> monitors() = 0;
    // Grows whenever the monitor list may have changed (one plugged in, one gone, a new
    // primary): a host with a window per monitor reads monitors() again when it moves.
    virtual uint64_t monitorGeneration() { return 0; }
    // Why the connection to the server is gone ("lost the connection to ..."); "" while it holds.
    virtual std::string connectionLoss() const { return ""; }
    // Why no key or pointer can reach the saver's windows (a compositor without a seat,
    // or whose seat went away); "" when they can.
    virtual std::string inputProblem() const { return ""; }
    // A borderless window over the whole monitor, above every other window, without a cursor.
    virtual std::unique_ptr<SaverWindow> createFullScreen(const Monitor& monitor, const PixelFormat& format,
                                                          std::string* error) = 0;
    // An ordinary resizable window titled "Korvel 3D".
    virtual std::unique_ptr<SaverWindow> createWindow(int width, int height, const PixelFormat& format,
                                                      std::string* error) = 0;
    // A live wallpaper over the monitor: below every window, never takes input.
    virtual std::unique_ptr<SaverWindow> createBackground(const Monitor& monitor, const PixelFormat& format,
                                                          std::string* error) = 0;
    // Another client's window given by id (XScreenSaver's); X11 only.
    virtual std::unique_ptr<SaverWindow> adoptWindow(unsigned long id, std::string* error) {
        (void)id;
        if (error) *error = std::string("drawing into another program's window needs X11, not ") + name();
        return nullptr;
    }

    // The pointer's position on the desktop; false where the server does not tell
    // (Wayland tells only surfaces the pointer is over).
    virtual bool pointerPosition(int* x, int* y) {
        (void)x, (void)y;
        return false;
    }

    // The visual a window made by a toolkit (the settings sheet's preview pane) needs so
    // that adoptWindow can draw in it with this format; 0 when the back end has no say.
    virtual unsigned long visualFor(const PixelFormat& format) {
        (void)format;
        return 0;
    }

    // Device pixels per unit of the desktop (its HiDPI scale): what a size the design
    // gives in pixels is multiplied by. 1 on an ordinary screen.
    virtual double desktopScale() const { return 1.0; }

    // Sleeps until the server sends something or the seconds have passed.
    virtual void waitForEvents(double seconds) = 0;
    // Reads everything that has arrived and hands each event to its window.
    virtual void dispatchEvents() = 0;
};
