/*
 * Routes critical alerts through one process-wide handler kept in a function-local static.
 * SetAlertHandler swaps it and returns the old one. ShowCriticalAlert calls the handler when one
 * is set, otherwise it writes a single flushed "korvel3d: title: text" line to stderr.
 */
#include "platform/alert.h"

#include <cstdio>
#include <utility>

namespace {

AlertHandler& Handler() {
    static AlertHandler handler;
    return handler;
}

}  // namespace

AlertHandler SetAlertHandler(AlertHandler handler) {
    AlertHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void ShowCriticalAlert(const std::string& title, const std::string& text) {
    if (Handler()) {
        Handler()(title, text);
        return;
    }
    std::fprintf(stderr, "korvel3d: %s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}
