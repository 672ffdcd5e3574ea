// The battery's frame-rate cap, in a window on a private Xvfb, with UPower and
// power-profiles-daemon played by python3-dbusmock's templates on private "system" buses (a
// test double: the real daemons need the machine's own system bus and hardware). The rates
// are read from the program's own --fps report, which comes every five seconds.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/environment.h"
#include "tests/support/program_on_xvfb.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_window_pixels.h"
#include "tests/support/xvfb_server.h"

namespace {

const std::string kProgram = KORVEL_BUILD_DIR "/app/korvel3d";
const std::string kPython = "/usr/bin/python3";  // Debian's, which has dbusmock
const std::string kDbusDaemon = "/usr/bin/dbus-daemon";
const std::string kGdbus = "/usr/bin/gdbus";

bool Runs(const std::string& program, const std::vector<std::string>& arguments, const Environment& env = {}) {
    ChildProcess child;
    return child.start(program, arguments, env) && child.wait(10) == 0;
}

// A bus of its own that the program takes for the system bus, with dbusmock's services on it.
class MockSystemBus {
public:
    // "" when it runs, else why not.
    std::string start() {
        if (!daemon_.start(kDbusDaemon, {"--session", "--nofork", "--address=unix:path=" + socket_}))
            return "dbus-daemon did not start";
        for (int tenth = 0; tenth < 50; ++tenth) {
            struct stat info {};
            if (stat(socket_.c_str(), &info) == 0) return "";
            usleep(100000);
        }
        return "dbus-daemon made no socket: " + daemon_.errorOutput();
    }

    // Starts dbusmock's template with its parameters (JSON) and waits until the property
    // answers; "" or why not.
    std::string serve(const std::string& name, const std::string& parameters, const std::string& property) {
        services_.emplace_back();
        if (!services_.back().start(kPython, {"-m", "dbusmock", "--system", "--template", name, "-p", parameters},
                                    env()))
            return "dbusmock did not start";
        for (int tenth = 0; tenth < 100; ++tenth) {
            if (get(property)) return "";
            usleep(100000);
        }
        return "dbusmock's " + name + " did not answer: " + services_.back().errorOutput();
    }

    // Sets a property as the daemon would, which sends PropertiesChanged.
    bool set(const std::string& property, const std::string& value) {
        const Property where = Locate(property);
        return Runs(kGdbus,
                    {"call", "--system", "--dest", where.service, "--object-path", where.path, "--method",
                     "org.freedesktop.DBus.Properties.Set", where.service, property, value},
                    env());
    }

    // A method of the mock's own interface on UPower's object; its reply as gdbus prints it,
    // "" when it failed.
    std::string mockUPower(const std::string& method, const std::vector<std::string>& arguments) {
        std::vector<std::string> call = {"call",          "--system",
                                         "--dest",        "org.freedesktop.UPower",
                                         "--object-path", "/org/freedesktop/UPower",
                                         "--method",      "org.freedesktop.DBus.Mock." + method};
        call.insert(call.end(), arguments.begin(), arguments.end());
        ChildProcess gdbus;
        if (!gdbus.start(kGdbus, call, env()) || gdbus.wait(10) != 0) return "";
        return gdbus.output();
    }

    Environment env() const { return {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket_}}; }

    // The bus goes away, as when the system's bus is restarted.
    void stop() {
        daemon_.signal(SIGTERM);
        daemon_.wait(5);
    }

private:
    struct Property {
        std::string service, path;
    };
    static Property Locate(const std::string& property) {
        if (property == "OnBattery") return {"org.freedesktop.UPower", "/org/freedesktop/UPower"};
        return {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"};
    }
    bool get(const std::string& property) {
        const Property where = Locate(property);
        return Runs(kGdbus,
                    {"call", "--system", "--dest", where.service, "--object-path", where.path, "--method",
                     "org.freedesktop.DBus.Properties.Get", where.service, property},
                    env());
    }

    TempFolder folder_;
    std::string socket_ = folder_ / "bus";
    // The services before the bus: they leave first.
    ChildProcess daemon_;
    std::deque<ChildProcess> services_;
};

// The --fps report's lines.
std::vector<std::string> ReportLines(const std::string& errors) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(errors))
        if (line.find("frames per second") != std::string::npos) lines.push_back(line);
    return lines;
}

double Rate(const std::string& line) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("([0-9.]+) frames per second"))) return -1;
    return std::atof(match[1].str().c_str());
}

// Waits up to 20 s for the report's (count)th line and returns it ("" when none came).
std::string ReportLine(ChildProcess& program, size_t count) {
    for (int tenth = 0; tenth < 200; ++tenth) {
        const std::vector<std::string> lines = ReportLines(program.errorOutput());
        if (lines.size() >= count) return lines[count - 1];
        usleep(100000);
    }
    return "";
}

TEST(BatteryCapTest, OnBatteryOrSavingPowerTheFrameRateIsCappedAndTheCapGoesOnAC) {
    REQUIRE_ENVIRONMENT(access(kDbusDaemon.c_str(), X_OK) == 0 && access(kGdbus.c_str(), X_OK) == 0,
                        "dbus-daemon and gdbus (packages dbus, libglib2.0-bin)");
    REQUIRE_ENVIRONMENT(Runs(kPython, {"-c", "import dbusmock"}), "python3-dbusmock under " + kPython);

    MockSystemBus battery, saver;
    for (MockSystemBus* bus : {&battery, &saver}) {
        const std::string problem = bus->start();
        ASSERT_EQ(problem, "");
    }
    ASSERT_EQ(battery.serve("upower", "{\"OnBattery\": true}", "OnBattery"), "");
    // Plugged in (a charge limit is no battery), in the power-saver profile.
    ASSERT_EQ(saver.serve("upower", "{\"OnBattery\": false}", "OnBattery"), "");
    ASSERT_EQ(saver.serve("power_profiles_daemon", "{\"ActiveProfile\": \"power-saver\"}", "ActiveProfile"), "");

    XvfbServer server;
    ASSERT_TRUE(server.start(640, 480)) << server.error();
    TempFolder config, nowhere;
    const Environment noBus = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + nowhere / "no-bus"}};
    struct Run {
        const char* what;
        std::vector<std::string> options;
        Environment bus;
        double cap;        // the rate expected; 0: none
        const char* note;  // what the report says of the cap; null: nothing
        ChildProcess program;
    };
    Run runs[] = {
        {"on battery", {}, battery.env(), 20, "; on battery: capped at 20 fps;", {}},
        {"on battery, --battery-max-fps 0", {"--battery-max-fps", "0"}, battery.env(), 0, nullptr, {}},
        {"on battery, --max-fps 10 below the battery's cap", {"--max-fps", "10"}, battery.env(), 10, nullptr, {}},
        {"power-saver profile, --battery-max-fps 15",
         {"--battery-max-fps", "15"},
         saver.env(),
         15,
         "; power-saver profile: capped at 15 fps;",
         {}},
        {"no system bus", {}, noBus, 0, nullptr, {}},
    };
    // Side by side, so that all see the same load; each window moved off the others as it
    // comes, since a covered window draws nothing.
    Display* dpy = XOpenDisplay(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
    int placed = 0;
    for (Run& run : runs) {
        std::vector<std::string> arguments = {"--window", "160x120", "--fps"};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        Environment env = ProgramOnXEnvironment(server.name(), config.path());
        env.insert(env.end(), run.bus.begin(), run.bus.end());
        ASSERT_TRUE(run.program.start(kProgram, arguments, env)) << run.what;
        ASSERT_TRUE(WaitUntil(10, [&] { return static_cast<int>(WindowsNamed(dpy, "Korvel 3D").size()) > placed; }))
            << run.what << ": " << run.program.errorOutput();
        // The newest window is the top one.
        XMoveWindow(dpy, WindowsNamed(dpy, "Korvel 3D").back(), 160 * (placed % 4), 120 * (placed / 4));
        ++placed;
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
    for (Run& run : runs) {
        SCOPED_TRACE(run.what);
        // The second report: the first also covers the start-up.
        const std::string line = ReportLine(run.program, 2);
        ASSERT_NE(line, "") << run.program.errorOutput();
        const double rate = Rate(line);
        if (run.cap > 0) {
            EXPECT_LE(rate, run.cap * 1.05) << line;
            EXPECT_GE(rate, run.cap * 0.7) << line;
        } else {
            // Uncapped: the display's 60, well above the battery's 20 even on a busy machine.
            EXPECT_GT(rate, 30) << line;
        }
        if (run.note) {
            EXPECT_NE(line.find(run.note), std::string::npos) << line;
        } else {
            EXPECT_EQ(line.find("capped"), std::string::npos) << line;
        }
    }
    // Without a bus nothing is said of it: the lines are the report's and the renderer's.
    for (const std::string& line : Lines(runs[4].program.errorOutput())) {
        const std::regex power("bus|upower|battery|profile|d-bus|dbus", std::regex::icase);
        EXPECT_FALSE(std::regex_search(line, power)) << line;
    }

    // Plugged in while it runs, with a charge limit reached: the battery says "pending charge"
    // (not charging), UPower OnBattery false, and the cap goes. The report after next covers a
    // whole period on AC.
    Run& onBattery = runs[0];
    const size_t seen = ReportLines(onBattery.program.errorOutput()).size();
    const std::string added = battery.mockUPower("AddChargingBattery", {"BAT0", "Battery", "80.0", "0"});
    std::smatch device;
    ASSERT_TRUE(std::regex_search(added, device, std::regex("'(/[^']+)'"))) << added;
    ASSERT_NE(battery.mockUPower("SetDeviceProperties", {device[1].str(), "{'State': <uint32 5>}"}), "");
    ASSERT_TRUE(battery.set("OnBattery", "<false>"));
    const std::string line = ReportLine(onBattery.program, seen + 2);
    ASSERT_NE(line, "") << onBattery.program.errorOutput();
    EXPECT_GT(Rate(line), 30) << line;
    EXPECT_EQ(line.find("capped"), std::string::npos) << line;

    // And capped again on battery.
    ASSERT_TRUE(battery.set("OnBattery", "<true>"));
    const std::string again = ReportLine(onBattery.program, seen + 4);
    EXPECT_LE(Rate(again), 21) << again;
    EXPECT_NE(again.find("on battery: capped at 20 fps"), std::string::npos) << again;

    // The bus in the power-saver profile goes away: the saver runs on, without a cap it can
    // no longer follow.
    Run& profile = runs[3];
    const size_t before = ReportLines(profile.program.errorOutput()).size();
    saver.stop();
    const std::string uncapped = ReportLine(profile.program, before + 2);
    ASSERT_NE(uncapped, "") << profile.program.errorOutput();
    EXPECT_GT(Rate(uncapped), 30) << uncapped;
    EXPECT_EQ(uncapped.find("capped"), std::string::npos) << uncapped;

    for (Run& run : runs) {
        run.program.signal(SIGTERM);
        EXPECT_EQ(run.program.wait(5), 0) << run.what;
    }
}

}  // namespace
