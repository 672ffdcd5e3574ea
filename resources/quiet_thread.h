#pragma once
// A worker thread that takes no signal: a termination request, or the preference
// store's wake-up, always reaches the drawing thread whose waits it is meant to end.
#include <functional>
#include <thread>

// Starts work on a new thread with every signal blocked, named `name` (at most 15
// characters, as top -H and debuggers show it). The calling thread's own signal mask
// is as it was, whether or not a thread could be made; when none could, the
// exception (std::system_error, std::bad_alloc) reaches the caller.
std::thread StartQuietThread(const char* name, std::function<void()> work);
