#pragma once
// Critical alerts: one line on stderr by default (headless, inside another
// program's window, CI); a host that shows windows the user can answer installs
// a dialog instead (platform/gtk/alert_dialog.h), and tests a recorder.
#include <functional>
#include <string>

using AlertHandler = std::function<void(const std::string& title, const std::string& text)>;

// Shows title and text (verbatim) and returns once the alert is dismissed.
void ShowCriticalAlert(const std::string& title, const std::string& text);

// Replaces where alerts go; an empty handler restores the stderr line. Returns
// the handler that was installed before.
AlertHandler SetAlertHandler(AlertHandler handler);
