#pragma once
// A pointer device made up by the test on a wlroots compositor (the
// zwlr_virtual_pointer_v1 protocol): it gives the seat a pointer that moves and
// clicks where the test says, on its own connection.
#include <cstdint>
#include <string>

class SwayCompositor;
struct VirtualPointerObjects;

class VirtualPointer {
public:
    VirtualPointer() = default;
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // False, with error(), when the compositor cannot be reached or offers no virtual pointers.
    bool open(const SwayCompositor& compositor);
    const std::string& error() const { return error_; }

    // Puts the pointer at (x, y) on a desktop of the given size, in desktop pixels.
    void moveTo(int x, int y, int desktopWidth, int desktopHeight);
    // Presses and releases the left button.
    void click();

private:
    void send();

    VirtualPointerObjects* objects_ = nullptr;
    uint32_t time_ = 0;
    std::string error_;
};
