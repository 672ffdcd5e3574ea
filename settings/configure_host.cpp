#include "settings/configure_host.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>

#include "app/backends.h"
#include "app/hosts.h"
#include "app/saver_engine.h"
#include "base/log.h"
#include "front/basic_opengl_view.h"
#include "sheet/configure_sheet.h"
#include "front/korvel3d_ss_view.h"
#include "platform/gtk/alert_dialog.h"
#include "platform/gtk/sheet_controls.h"

namespace {

// The preview pane's least size in GTK units at the desktop's usual 96 dots per inch; it
// takes whatever the sheet has beyond that. Small enough for the sheet to fit a 960 x 540
// screen (1920 x 1080 at GDK_SCALE=2).
constexpr int kPreviewWidth = 320, kPreviewHeight = 240;
// The host polls the preview's window and ticks the saver this often; the engine keeps
// the view's own animation interval.
constexpr guint kPollMilliseconds = 5;

struct Session {
    GMainLoop* loop = nullptr;
    WindowSystem* system = nullptr;
    SaverWindow* window = nullptr;
    SaverEngine engine;
    int status = 0;
};

gboolean Poll(gpointer data) {
    Session& session = *static_cast<Session*>(data);
    session.system->dispatchEvents();
    // The pane's window is the sheet's: only its end can arrive here, and it ends
    // only when something outside destroyed it.
    for (const InputEvent& event : session.window->takeEvents()) {
        if (event.kind == InputEvent::Kind::Destroyed) {
            Log(LogLevel::Error, "the settings sheet's preview went away");
            session.status = 1;
            g_main_loop_quit(session.loop);
            return G_SOURCE_REMOVE;
        }
    }
    session.engine.tick();
    return G_SOURCE_CONTINUE;
}

gboolean Quit(gpointer data) {
    g_main_loop_quit(static_cast<Session*>(data)->loop);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int RunConfigure(const CommandLine& line) {
    // The preview shows the stored settings: the command line refuses overrides beside
    // --configure, since a save would write them into the store.
    (void)line;
    // One WM_CLASS for the sheet and the saver's own windows, so a desktop groups them.
    // GTK's start-up replaces a class set beforehand by its own guess (the name with a
    // capital), so the class goes in as GTK's own option.
    g_set_prgname("korvel3d");
    gdk_set_program_class("Korvel3D");
    char program[] = "korvel3d", classOption[] = "--class", className[] = "Korvel3D";
    char* arguments[] = {program, classOption, className, nullptr};
    int argumentCount = 3;
    char** argumentList = arguments;
    if (!gtk_init_check(&argumentCount, &argumentList)) {
        const char* name = std::getenv("DISPLAY");
        Log(LogLevel::Error, "cannot open the X display '%s' for the settings sheet (set DISPLAY)", name ? name : "");
        return 1;
    }
    // Alerts now have someone to answer them.
    SetAlertHandler(DialogAlertHandler());
    std::string error;
    std::unique_ptr<WindowSystem> system = OpenWindowSystem(Backend::X11, &error);
    if (!system) {
        LogLine(LogLevel::Error, error);
        return 1;
    }

    int status = 0;
    {
        // The view comes first (the sheet acts on it) but draws nothing until it has the
        // sheet's pane to draw in.
        auto view = std::make_unique<Korvel3DSSView>();
        ConfigureSheet configureSheet(*view);
        SheetWindow* sheet = configureSheet.configureSheetWindow();
        if (!sheet) {
            Log(LogLevel::Error, "the settings sheet cannot be shown: is Korvel3DSS.ui installed?");
            return 1;
        }
        PreviewPane& pane = *configureSheet.oPreview;
        // GTK scales the pane by GDK_SCALE itself; a larger font resolution (Xft.dpi)
        // alone grows the text, and the pane grows with it.
        const double textScale = system->desktopScale() / pane.scaleFactor();
        pane.setMinimumSize(static_cast<int>(std::lround(kPreviewWidth * std::max(1.0, textScale))),
                            static_cast<int>(std::lround(kPreviewHeight * std::max(1.0, textScale))));

        // The saver draws into the pane's own X window, as into XScreenSaver's, at its
        // size in device pixels, and follows it when the sheet is resized.
        if (const unsigned long visual = system->visualFor(BasicOpenGLView::basicPixelFormat())) pane.useVisual(visual);
        const unsigned long paneWindow = pane.nativeWindow();
        std::unique_ptr<SaverWindow> window = paneWindow ? system->adoptWindow(paneWindow, &error) : nullptr;
        if (!window) {
            Log(LogLevel::Error, "the settings sheet's preview cannot be shown: %s",
                paneWindow ? error.c_str() : "its pane has no X window");
            return 1;
        }
        // The preview pane's view: no overlay.
        view->init(*window, true);
        Korvel3DSSView* saver = view.get();
        window->setResizeHandler(
            [saver](int w, int h) { saver->setFrameSize(static_cast<float>(w), static_cast<float>(h)); });
        // The record the sheet shows is the one the view has just read.
        configureSheet.configureSheetWindow();

        Session session;
        session.system = system.get();
        session.window = window.get();
        session.engine.add(view.get(), "preview");
        session.loop = g_main_loop_new(nullptr, FALSE);
        // Save (after writing the store and rebuilding the preview) and Cancel both end
        // the program: the sheet is its only window.
        sheet->setEndHandler([&session](SheetWindow::Response) { g_main_loop_quit(session.loop); });
        sheet->present();

        session.engine.startAnimation();
        g_timeout_add(kPollMilliseconds, Poll, &session);
        const guint interrupt = g_unix_signal_add(SIGINT, Quit, &session);
        const guint terminate = g_unix_signal_add(SIGTERM, Quit, &session);
        g_main_loop_run(session.loop);
        g_source_remove(interrupt);
        g_source_remove(terminate);
        g_source_remove_by_user_data(&session);
        g_main_loop_unref(session.loop);
        status = session.status;

        session.engine.stopAnimation();
        // The view before the pane's window it draws into, and both before the sheet
        // destroys the pane.
        view.reset();
        window.reset();
    }
    SetAlertHandler(nullptr);
    return status;
}
