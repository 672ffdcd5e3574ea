/*
 * Gives a test a pointer it controls through the wlroots virtual-pointer protocol, on a Wayland
 * connection of its own. open() connects to the compositor's socket, takes the seat and the
 * pointer manager from the registry and creates one pointer. moveTo() and click() then queue
 * events, and send() ends each batch with a frame and a round trip, so the compositor has handled
 * it before the test goes on.
 */
#include "tests/support/virtual_pointer.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "tests/support/protocols/wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "tests/support/sway_compositor.h"

struct VirtualPointerObjects {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwlr_virtual_pointer_v1* pointer = nullptr;
};

namespace {

void HandleGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto& o = *static_cast<VirtualPointerObjects*>(data);
    // Only the first seat announced is kept; the manager is bound at version 1 even when the
    // compositor offers a higher one.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !o.seat)
        o.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        o.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, std::min(version, 1u)));
}

void HandleGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {HandleGlobal, HandleGlobalRemove};

}  // namespace

VirtualPointer::~VirtualPointer() {
    if (!objects_) return;
    VirtualPointerObjects& o = *objects_;
    if (o.pointer) zwlr_virtual_pointer_v1_destroy(o.pointer);
    if (o.manager) zwlr_virtual_pointer_manager_v1_destroy(o.manager);
    if (o.seat) wl_seat_destroy(o.seat);
    if (o.registry) wl_registry_destroy(o.registry);
    if (o.display) {
        // The round trip pushes the destroy requests out to the compositor before the connection
        // closes.
        wl_display_roundtrip(o.display);
        wl_display_disconnect(o.display);
    }
    delete objects_;
}

bool VirtualPointer::open(const SwayCompositor& compositor) {
    objects_ = new VirtualPointerObjects;
    VirtualPointerObjects& o = *objects_;
    const std::string socket = compositor.runtimeDir() + "/" + compositor.displayName();
    o.display = wl_display_connect(socket.c_str());
    if (!o.display) {
        error_ = "cannot connect to " + socket;
        return false;
    }
    o.registry = wl_display_get_registry(o.display);
    wl_registry_add_listener(o.registry, &kRegistryListener, &o);
    // This round trip delivers the registry's globals to HandleGlobal, so seat and manager are
    // known once it returns.
    wl_display_roundtrip(o.display);
    if (!o.manager) {
        error_ = "the compositor offers no zwlr_virtual_pointer_manager_v1";
        return false;
    }
    o.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(o.manager, o.seat);
    wl_display_roundtrip(o.display);
    return true;
}

void VirtualPointer::send() {
    zwlr_virtual_pointer_v1_frame(objects_->pointer);
    wl_display_roundtrip(objects_->display);
}

void VirtualPointer::moveTo(int x, int y, int desktopWidth, int desktopHeight) {
    // time_ grows by 10 ms before each event, giving timestamps 10, 20, 30 and on; the position is
    // relative to the desktop size sent with it.
    zwlr_virtual_pointer_v1_motion_absolute(objects_->pointer, time_ += 10, static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(y), static_cast<uint32_t>(desktopWidth),
                                            static_cast<uint32_t>(desktopHeight));
    send();
}

void VirtualPointer::click() {
    // Press and release go in separate frames, so the compositor sees two events rather than one
    // frame holding both.
    zwlr_virtual_pointer_v1_button(objects_->pointer, time_ += 10, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    send();
    zwlr_virtual_pointer_v1_button(objects_->pointer, time_ += 10, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    send();
}
