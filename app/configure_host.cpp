#include "app/configure_host.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <memory>
#include <string>

#include "app/hosts.h"
#include "app/saver_views.h"
#include "app/saver_engine.h"
#include "front/basic_opengl_view.h"
#include "front/configure_sheet.h"
#include "front/korvel3d_ss_view.h"
#include "platform/gtk/alert_dialog.h"
#include "platform/gtk/sheet_controls.h"
#include "platform/log.h"
#include "platform/backends.h"

namespace {

constexpr int kPreviewWidth = 480, kPreviewHeight = 360;
// The host polls its preview window and ticks the saver this often; the engine keeps
// the view's own animation interval.
constexpr guint kPollMilliseconds = 5;

struct Session {
    GMainLoop* loop = nullptr;
    WindowSystem* system = nullptr;
    SaverWindow* window = nullptr;
    ConfigureSheet* sheet = nullptr;
    SaverEngine engine;
};

void Reopen(Session& session) {
    if (SheetWindow* sheet = session.sheet->configureSheetWindow()) sheet->present();
}

gboolean Poll(gpointer data) {
    Session& session = *static_cast<Session*>(data);
    session.system->dispatchEvents();
    for (const InputEvent& event : session.window->takeEvents()) {
        const bool quit = event.kind == InputEvent::Kind::Destroyed || event.kind == InputEvent::Kind::Close ||
                          (event.kind == InputEvent::Kind::Key && (event.key == "Escape" || event.key == "q"));
        if (quit) {
            g_main_loop_quit(session.loop);
            return G_SOURCE_REMOVE;
        }
        if (event.kind == InputEvent::Kind::Button ||
            (event.kind == InputEvent::Kind::Key && (event.key == "Return" || event.key == "space")))
            Reopen(session);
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
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* name = std::getenv("DISPLAY");
        return UsageError(std::string("cannot open the X display '") + (name ? name : "") +
                          "' for the settings sheet (set DISPLAY)");
    }
    // Alerts now have someone to answer them.
    SetAlertHandler(DialogAlertHandler());
    std::string error;
    std::unique_ptr<WindowSystem> system = OpenWindowSystem(Backend::X11, &error);
    if (!system) {
        Log("%s", error.c_str());
        return 1;
    }

    // The preview pane's view: no overlay. The command line's overrides are left out, since
    // a save would write them into the store.
    CommandLine preview = line;
    preview.preview = true;
    preview.overrides.clear();
    const int width = line.width > 0 ? line.width : kPreviewWidth;
    const int height = line.height > 0 ? line.height : kPreviewHeight;

    {
        std::unique_ptr<SaverWindow> window =
            system->createWindow(width, height, BasicOpenGLView::basicPixelFormat(), &error);
        if (!window) {
            Log("%s", error.c_str());
            return 1;
        }
        std::unique_ptr<Korvel3DSSView> view = MakeSaverView(*window, preview);
        Korvel3DSSView* saver = view.get();
        window->setResizeHandler([saver](int w, int h) { saver->setFrameSize(static_cast<float>(w), static_cast<float>(h)); });
        window->show();
        ConfigureSheet configureSheet(*view);

        Session session;
        session.system = system.get();
        session.window = window.get();
        session.sheet = &configureSheet;
        session.engine.add(view.get(), "preview");

        SheetWindow* sheet = configureSheet.configureSheetWindow();
        if (!sheet) {
            Log("the settings sheet cannot be shown: is Korvel3DSS.ui installed?");
            return 1;
        }
        session.loop = g_main_loop_new(nullptr, FALSE);
        sheet->setEndHandler([&session](SheetWindow::Response response) {
            // After a save the preview shows the new settings and runs on.
            if (response == SheetWindow::Response::Cancel) g_main_loop_quit(session.loop);
        });
        // Beside the preview, which the window system places at the top left without a manager.
        gtk_window_move(GTK_WINDOW(sheet->widget()), width + 24, 0);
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

        session.engine.stopAnimation();
        // The view before its window: its contexts draw into the window.
        view.reset();
        window.reset();
    }
    SetAlertHandler(nullptr);
    return 0;
}
