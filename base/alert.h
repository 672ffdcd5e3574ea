#pragma once
// Critical alerts: one line on the log by default (headless, inside another
// program's window, CI); a host that shows windows the user can answer installs
// a dialog instead (platform/gtk/alert_dialog.h), and tests a recorder.
#include <functional>
#include <string>
#include <vector>

using AlertHandler = std::function<void(const std::string& title, const std::string& text)>;

// Shows title and text (verbatim) and returns once the alert is dismissed.
void ShowCriticalAlert(const std::string& title, const std::string& text);

// The log line (error level) an alert becomes where no window can show it.
void PrintAlertLine(const std::string& title, const std::string& text);

// Replaces where alerts go; an empty handler restores the log line. Returns
// the handler that was installed before.
AlertHandler SetAlertHandler(AlertHandler handler);

// An alert kept to be shown later.
struct HeldAlert {
    std::string title;
    std::string text;
};

// While one lives, alerts raised on the thread that made it are appended to `into`
// instead of shown: work on a thread of its own raises them there, and the thread
// that may show windows shows them when it takes the work's result.
class AlertHold {
public:
    explicit AlertHold(std::vector<HeldAlert>* into);
    ~AlertHold();
    AlertHold(const AlertHold&) = delete;
    AlertHold& operator=(const AlertHold&) = delete;

private:
    std::vector<HeldAlert>* previous_;
};
