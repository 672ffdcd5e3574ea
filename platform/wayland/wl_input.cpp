// The seat's keyboard and pointer, turned into the saver windows' input
// events: key presses named by their XKB keysym, button presses and motion.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/wayland/wayland_internal.h"

namespace {

// wl_pointer.frame and wl_keyboard.repeat_info are the newest events handled.
constexpr uint32_t kSeatVersion = 5;

// Listener data for keyboards, pointers and seats is always the WaylandSeat passed when adding the
// listener.
WaylandSeat& Of(void* data) { return *static_cast<WaylandSeat*>(data); }

// Carries the last pointer position, in whole surface pixels. The event is dropped when the
// surface is not one of this connection's windows.
void Post(WaylandSeat& seat, wl_surface* surface, InputEvent::Kind kind) {
    WaylandSurface* target = seat.connection->surfaceOf(surface);
    if (!target) return;
    InputEvent event;
    event.kind = kind;
    event.x = seat.pointerX;
    event.y = seat.pointerY;
    PostEvent(*target, event);
}

void ForgetKeymap(WaylandSeat& seat) {
    // The state is released before the keymap it was made from, and both are set to null, so
    // calling this twice is harmless.
    if (seat.keyState) xkb_state_unref(seat.keyState);
    if (seat.keymap) xkb_keymap_unref(seat.keymap);
    seat.keyState = nullptr;
    seat.keymap = nullptr;
}

// A new keymap replaces the previous one. The fd is closed on every path, including for formats
// other than XKB and a failed mmap. If compiling fails, keyState stays null and keys are posted
// without a name.
void HandleKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    WaylandSeat& seat = Of(data);
    ForgetKeymap(seat);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const char* text = static_cast<const char*>(map);
            // strnlen keeps the keymap text within the mapped size, even when no NUL terminator
            // falls inside it.
            seat.keymap = xkb_keymap_new_from_buffer(seat.xkb, text, strnlen(text, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(map, size);
        }
        if (seat.keymap) seat.keyState = xkb_state_new(seat.keymap);
    }
    close(fd);
}

void HandleKeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    Of(data).keyboardFocus = surface;
}

void HandleKeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    if (Of(data).keyboardFocus == surface) Of(data).keyboardFocus = nullptr;
}

void HandleKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    WaylandSeat& seat = Of(data);
    // Only presses count; releases are dropped. No repeats are made, since the repeat info is
    // ignored.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    WaylandSurface* target = seat.connection->surfaceOf(seat.keyboardFocus);
    if (!target) return;
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    if (seat.keyState) {
        // Evdev key codes are XKB's less 8.
        char name[64] = "";
        // For example, evdev code 1 becomes XKB keycode 9, which is named "Escape" under the usual
        // keymaps. A name longer than the buffer is cut short.
        xkb_keysym_get_name(xkb_state_key_get_one_sym(seat.keyState, key + 8), name, sizeof name);
        event.key = name;
    }
    PostEvent(*target, event);
}

void HandleModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                     uint32_t group) {
    // Keeps modifiers in step with the compositor, so that with Shift held the same key is named
    // "A" rather than "a".
    if (Of(data).keyState) xkb_state_update_mask(Of(data).keyState, depressed, latched, locked, 0, 0, group);
}

void HandleRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {HandleKeymap, HandleKeyboardEnter, HandleKeyboardLeave,
                                                HandleKey,    HandleModifiers,     HandleRepeatInfo};

void HandlePointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                        wl_fixed_t y) {
    WaylandSeat& seat = Of(data);
    seat.pointerFocus = surface;
    // wl_fixed_to_int drops the fraction, so 10.75 becomes 10.
    seat.pointerX = wl_fixed_to_int(x);
    seat.pointerY = wl_fixed_to_int(y);
    // A full-screen saver shows no cursor.
    const WaylandSurface* target = seat.connection->surfaceOf(surface);
    // A null cursor surface, sent with this enter's serial, hides the cursor over the full-screen
    // window.
    if (target && target->role == WaylandRole::FullScreen) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    // The pointer moving onto a window comes as an enter alone, with no motion
    // after it: it counts as motion, as it does on X11.
    Post(seat, surface, InputEvent::Kind::Motion);
}

void HandlePointerLeave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
    if (Of(data).pointerFocus == surface) Of(data).pointerFocus = nullptr;
}

void HandleMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    WaylandSeat& seat = Of(data);
    seat.pointerX = wl_fixed_to_int(x);
    seat.pointerY = wl_fixed_to_int(y);
    Post(seat, seat.pointerFocus, InputEvent::Kind::Motion);
}

void HandleButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    // Only presses are posted, and a press with no pointer focus is dropped by Post.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) Post(Of(data), Of(data).pointerFocus, InputEvent::Kind::Button);
}

// The listener for every event of the seat version we bind; scrolling and
// frames mean nothing to a saver.
wl_pointer_listener PointerListener() {
    // Starts zeroed and then sets every event that seat version 5 can send. libwayland aborts when
    // an event arrives whose listener entry is null.
    wl_pointer_listener listener{};
    listener.enter = HandlePointerEnter;
    listener.leave = HandlePointerLeave;
    listener.motion = HandleMotion;
    listener.button = HandleButton;
    listener.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
    listener.frame = [](void*, wl_pointer*) {};
    listener.axis_source = [](void*, wl_pointer*, uint32_t) {};
    listener.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {};
    listener.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {};
    return listener;
}

const wl_pointer_listener kPointerListener = PointerListener();

void ReleaseKeyboard(WaylandSeat& seat) {
    if (!seat.keyboard) return;
    // The release request is used from the version given here, and plain destruction below it.
    // Clearing focus and the keymap lets a later keyboard start fresh.
    ReleaseOrDestroy(seat.keyboard, WL_KEYBOARD_RELEASE_SINCE_VERSION, wl_keyboard_release, wl_keyboard_destroy);
    seat.keyboard = nullptr;
    seat.keyboardFocus = nullptr;
    ForgetKeymap(seat);
}

void ReleasePointer(WaylandSeat& seat) {
    if (!seat.pointer) return;
    ReleaseOrDestroy(seat.pointer, WL_POINTER_RELEASE_SINCE_VERSION, wl_pointer_release, wl_pointer_destroy);
    seat.pointer = nullptr;
    seat.pointerFocus = nullptr;
}

// Capabilities can arrive more than once. A device that is still offered is kept, and one no
// longer offered is released. For example, going from keyboard and pointer to pointer alone
// releases only the keyboard.
void HandleCapabilities(void* data, wl_seat* wlSeat, uint32_t capabilities) {
    WaylandSeat& seat = Of(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !seat.keyboard) {
        seat.keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
        ReleaseKeyboard(seat);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !seat.pointer) {
        seat.pointer = wl_seat_get_pointer(wlSeat);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
        ReleasePointer(seat);
    }
}

void HandleSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {HandleCapabilities, HandleSeatName};

}  // namespace

void AddSeat(WaylandConnection& connection, uint32_t globalName, uint32_t version) {
    auto seat = std::make_unique<WaylandSeat>();
    seat->connection = &connection;
    seat->globalName = globalName;
    // Each seat gets its own XKB context, which is released in DestroySeat after the keymap.
    seat->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    seat->seat = static_cast<wl_seat*>(
        wl_registry_bind(connection.registry, globalName, &wl_seat_interface, std::min(version, kSeatVersion)));
    wl_seat_add_listener(seat->seat, &kSeatListener, seat.get());
    connection.seats.push_back(std::move(seat));
}

void DestroySeat(WaylandSeat& seat) {
    // The devices go first, since ReleaseKeyboard also frees the keymap made from this seat's
    // context, and then the seat and the context.
    ReleaseKeyboard(seat);
    ReleasePointer(seat);
    ReleaseOrDestroy(seat.seat, WL_SEAT_RELEASE_SINCE_VERSION, wl_seat_release, wl_seat_destroy);
    seat.seat = nullptr;
    if (seat.xkb) xkb_context_unref(seat.xkb);
    seat.xkb = nullptr;
}
