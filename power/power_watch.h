#pragma once
// Whether the machine saves power: on battery (UPower's OnBattery) or in power-profiles-daemon's
// "power-saver" profile, read from the system bus and followed while the program runs. Without
// a system bus, UPower or power-profiles-daemon it simply never saves power, and says so only
// in the debug log: most desktops without them are plugged in.
#include <memory>
#include <string>

class PowerWatch {
public:
    // Starts connecting; nothing blocks, the answers arrive through dispatch().
    PowerWatch();
    ~PowerWatch();
    PowerWatch(const PowerWatch&) = delete;
    PowerWatch& operator=(const PowerWatch&) = delete;

    // Handles what the bus has sent since the last call, without waiting.
    void dispatch();
    // Why power is to be saved now: "on battery", "power-saver profile", or "" when it is not.
    std::string savingReason() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
