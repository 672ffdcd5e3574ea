// korvel3d --configure end to end: the real program on a private X server, driven by real
// keyboard events (xdotool, through XTest), with the store file on disk and the preview's
// pixels as the witnesses.
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) would break GoogleTest's templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "store/preference_store.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

class ConfigureHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        gchar* xdotool = g_find_program_in_path("xdotool");
        const bool haveXdotool = xdotool != nullptr;
        g_free(xdotool);
        REQUIRE_ENVIRONMENT(haveXdotool, "xdotool is not installed: no way to send real input events");
        // Room for the sheet at twice its size (GDK_SCALE=2): XGetImage reads only what is on screen.
        ASSERT_TRUE(server.start(2560, 1440)) << server.error();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (dpy) XCloseDisplay(dpy);
    }

    std::vector<std::string> Environment() const {
        std::vector<std::string> env;
        gchar** inherited = g_get_environ();
        for (gchar** i = inherited; *i; ++i) {
            const std::string entry = *i;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("KORVEL3D_CONFIG_DIR=", 0) != 0 &&
                entry.rfind("GDK_SCALE=", 0) != 0)
                env.push_back(entry);
        }
        g_strfreev(inherited);
        env.push_back("DISPLAY=" + server.name());
        env.push_back("KORVEL3D_CONFIG_DIR=" + config.path());
        for (const std::string& extra : extraEnvironment) env.push_back(extra);
        return env;
    }

    static std::vector<gchar*> Pointers(std::vector<std::string>& strings) {
        std::vector<gchar*> pointers;
        for (std::string& s : strings) pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    void Start() {
        std::vector<std::string> argv = {KORVEL_BUILD_DIR "/app/korvel3d", "--configure"};
        std::vector<std::string> env = Environment();
        GError* error = nullptr;
        GPid child = 0;
        ASSERT_TRUE(g_spawn_async(nullptr, Pointers(argv).data(), Pointers(env).data(), G_SPAWN_DO_NOT_REAP_CHILD,
                                  nullptr, nullptr, &child, &error))
            << (error ? error->message : "");
        pid = child;
    }

    // xdotool on the private server; its standard output.
    std::string Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        std::vector<std::string> env = Environment();
        gchar* out = nullptr;
        gint status = 0;
        GError* error = nullptr;
        const bool ran = g_spawn_sync(nullptr, Pointers(args).data(), Pointers(env).data(), G_SPAWN_SEARCH_PATH,
                                      nullptr, nullptr, &out, nullptr, &status, &error);
        EXPECT_TRUE(ran && g_spawn_check_wait_status(status, nullptr)) << "xdotool " << args[1];
        g_clear_error(&error);
        std::string text = out ? out : "";
        g_free(out);
        return text;
    }

    // Waits for the sheet and gives it the keyboard, as a click on it would.
    void FocusSheet() {
        const std::string found = Xdotool({"search", "--sync", "--onlyvisible", "--name", "Korvel 3D Settings"});
        const std::string window = found.substr(0, found.find('\n'));
        ASSERT_FALSE(window.empty());
        sheet = std::stoul(window);
        Xdotool({"windowfocus", "--sync", window});
        // The sheet must have drawn once before it takes key presses.
        g_usleep(300 * 1000);
    }

    Display* Connection() {
        if (!dpy) dpy = XOpenDisplay(server.name().c_str());
        return dpy;
    }

    // The sheet's largest descendant window: the preview pane the saver draws into.
    Window PreviewPane() {
        Window best = 0;
        long bestArea = 0;
        std::function<void(Window)> visit = [&](Window parent) {
            Window root = 0, up = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(Connection(), parent, &root, &up, &children, &count)) return;
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(Connection(), children[i], &a) && a.map_state == IsViewable &&
                    long(a.width) * a.height > bestArea) {
                    best = children[i];
                    bestArea = long(a.width) * a.height;
                }
                visit(children[i]);
            }
            if (children) XFree(children);
        };
        visit(sheet);
        return best;
    }

    // The code-coloured pixels of each quarter of the window, read as another client sees them.
    void ExpectCodeInEveryQuarter(Window pane, int least, const std::string& when) {
        const std::vector<int> code = WaitForCodeInQuarters(pane, least);
        ASSERT_EQ(code.size(), 4u);
        for (int quarter = 0; quarter < 4; ++quarter) EXPECT_GT(code[quarter], least) << when << "quarter " << quarter;
    }
    // Starts the sheet, focuses it and finds its preview pane and the pane's size.
    void OpenSheetWithItsPane(Window* pane, XWindowAttributes* attributes) {
        Start();
        FocusSheet();
        ASSERT_TRUE(Connection());
        *pane = PreviewPane();
        ASSERT_NE(*pane, 0u);
        ASSERT_TRUE(XGetWindowAttributes(Connection(), *pane, attributes));
    }
    // The code-coloured pixels of each quarter, once every quarter has more than `least`
    // of them (or after 5 s, whatever they are by then).
    std::vector<int> WaitForCodeInQuarters(Window window, int least) {
        std::vector<int> code;
        for (int i = 0; i < 100; ++i, g_usleep(50 * 1000)) {
            code = CodeInQuarters(window);
            if (code.size() == 4 && *std::min_element(code.begin(), code.end()) > least) break;
        }
        return code;
    }
    std::vector<int> CodeInQuarters(Window window) {
        XImage* image = static_cast<XImage*>(ReadWindowImage(Connection(), window));
        if (!image) return {};
        std::vector<int> quarters(4, 0);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                if (IsCodeColour(r, g, b)) ++quarters[(2 * y / image->height) * 2 + 2 * x / image->width];
            }
        XDestroyImage(image);
        return quarters;
    }

    // The top-level windows on the screen that are shown.
    int ShownTopLevels() {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        int shown = 0;
        if (XQueryTree(Connection(), DefaultRootWindow(Connection()), &root, &up, &children, &count))
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(Connection(), children[i], &a) && a.map_state == IsViewable) ++shown;
            }
        if (children) XFree(children);
        return shown;
    }

    // What a window manager sends when the user closes the window.
    void RequestClose(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(Connection(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(Connection(), "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(Connection(), window, False, NoEventMask, &event);
        XFlush(Connection());
    }

    // The program's exit status, or -1 when it has not ended within the seconds.
    int WaitForExit(double seconds) {
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            g_usleep(10 * 1000);
        }
        return -1;
    }

    int32_t StoredGlyphSize() { return PreferenceStore(config / "zqKorvel3D").getInteger("GlyphSize"); }

    std::string StoreBytes() {
        gchar* bytes = nullptr;
        gsize length = 0;
        std::string text;
        if (g_file_get_contents((config / "zqKorvel3D").c_str(), &bytes, &length, nullptr)) text.assign(bytes, length);
        g_free(bytes);
        return text;
    }

    XvfbServer server;
    TempFolder config;
    std::vector<std::string> extraEnvironment;
    pid_t pid = -1;
    Display* dpy = nullptr;
    Window sheet = 0;
};

TEST_F(ConfigureHostTest, ThePreviewDrawsInsideTheSheetWhichIsTheOnlyWindow) {
    Window pane = 0;
    XWindowAttributes a{};
    OpenSheetWithItsPane(&pane, &a);
    if (HasFatalFailure()) return;
    // Beside the controls, at least its least size.
    EXPECT_GE(a.width, 320);
    EXPECT_GE(a.height, 240);
    // Glyphs fall over the whole pane, in every quarter of it.
    ExpectCodeInEveryQuarter(pane, 50, "");
    EXPECT_EQ(ShownTopLevels(), 1) << "no preview window of its own beside the sheet";

    // A larger sheet gives a larger pane, and the saver follows it to its new corners.
    Xdotool({"windowsize", "--sync", std::to_string(sheet), "1800", "1000"});
    XWindowAttributes grown{};
    for (int i = 0; i < 100 && XGetWindowAttributes(Connection(), pane, &grown) && grown.width <= a.width; ++i)
        g_usleep(50 * 1000);
    EXPECT_GT(grown.width, a.width + 400);
    EXPECT_GT(grown.height, a.height + 300);
    ExpectCodeInEveryQuarter(pane, 50, "grown, ");
}

TEST_F(ConfigureHostTest, UnderGdkScaleThePreviewDrawsAtItsSizeInDevicePixels) {
    extraEnvironment = {"GDK_SCALE=2"};
    Window pane = 0;
    XWindowAttributes a{};
    OpenSheetWithItsPane(&pane, &a);
    if (HasFatalFailure()) return;
    EXPECT_GE(a.width, 640);
    EXPECT_GE(a.height, 480);
    // A saver drawing at the pane's size in GTK units would leave three quarters black.
    ExpectCodeInEveryQuarter(pane, 200, "");
}

// Alt+G moves to the glyph size's slider, End takes it to its largest size; Alt+S is the Save
// button's key, and Return on the slider saves too.
TEST_F(ConfigureHostTest, ANewGlyphSizeAndSaveOrReturnWriteTheStoreAndEnd) {
    for (const char* save : {"alt+s", "Return"}) {
        SCOPED_TRACE(save);
        Start();
        FocusSheet();
        ASSERT_EQ(StoredGlyphSize(), 15) << "the preview's view wrote the defaults first";
        Xdotool({"key", "alt+g", "End"});
        Xdotool({"key", save});
        EXPECT_EQ(WaitForExit(10), 0);
        EXPECT_EQ(StoredGlyphSize(), 60);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        // The next opening starts from the defaults again.
        std::remove((config / "zqKorvel3D").c_str());
    }
}

TEST_F(ConfigureHostTest, EscapeCancelAndClosingTheWindowEndWithoutWriting) {
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"Escape",
         [this] {
             Xdotool({"key", "Escape"});
         }},
        {"Cancel (Alt+C)",
         [this] {
             Xdotool({"key", "alt+c"});
         }},
        {"closing the window", [this] { RequestClose(sheet); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Start();
        FocusSheet();
        const std::string stored = StoreBytes();
        ASSERT_FALSE(stored.empty()) << "the preview's view wrote the defaults first";
        Xdotool({"key", "alt+g", "End"});
        way.leave();
        EXPECT_EQ(WaitForExit(10), 0);
        EXPECT_EQ(StoreBytes(), stored);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
}

}  // namespace
