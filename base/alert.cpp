/*
 * Each critical alert goes to one of three places, checked in order: the calling thread's hold
 * list, then an installed handler, then a single error-level log line. AlertHold swaps a
 * thread-local pointer and puts back the previous one when destroyed, so holds nest.
 */
#include "base/alert.h"

#include <utility>

#include "base/log.h"

namespace {

AlertHandler& Handler() {
    static AlertHandler handler;
    return handler;
}

thread_local std::vector<HeldAlert>* heldOnThisThread = nullptr;

}  // namespace

AlertHold::AlertHold(std::vector<HeldAlert>* into) : previous_(heldOnThisThread) { heldOnThisThread = into; }

AlertHold::~AlertHold() { heldOnThisThread = previous_; }

AlertHandler SetAlertHandler(AlertHandler handler) {
    AlertHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void ShowCriticalAlert(const std::string& title, const std::string& text) {
    if (heldOnThisThread) {
        heldOnThisThread->push_back({title, text});
        return;
    }
    if (Handler()) {
        Handler()(title, text);
        return;
    }
    PrintAlertLine(title, text);
}

void PrintAlertLine(const std::string& title, const std::string& text) {
    // One line: the alert's paragraphs run on, as a dialog would wrap them, rather than
    // showing as escaped line breaks.
    std::string line = title + ": ";
    bool broken = false;
    for (char c : text) {
        if (c == '\n') {
            broken = true;
            continue;
        }
        // Line breaks become one space, added only before the next character and only when a space
        // is not already there, so "a\n\nb" gives "a b" and a trailing break adds nothing.
        if (broken && line.back() != ' ') line += ' ';
        broken = false;
        line += c;
    }
    LogLine(LogLevel::Error, line);
}
