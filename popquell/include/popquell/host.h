// SPDX-License-Identifier: MIT
// What the popup filter asks of its surroundings besides the browser: the keyboard, the kill
// sound, and the windows that show what it did. Tests replace them with scripted ones.
#pragma once

#include <cstdint>
#include <string>

namespace popquell {

class KeyState {
public:
    virtual ~KeyState() = default;
    // The 16-bit key state; 0x8000 (or 0x8001) means held.
    virtual std::uint16_t GetAsyncKeyState(int virtualKey) = 0;
};

class Sound {
public:
    virtual ~Sound() = default;
    // Plays the file and returns when it has ended; a missing file plays nothing.
    virtual void sndPlaySoundA(const std::string& path, unsigned flags) = 0;
};

// What the windows show. Every call returns at once: windows open without waiting.
class Ui {
public:
    enum class Stop { Blocked, Closed };

    virtual ~Ui() = default;
    virtual void setTotalText(const std::string& /*caption of Total_Text*/) {}
    virtual void showBlocked() {}  // the notice `Blocked`
    virtual void showReminder() {} // the usage reminder `frmSplash`
    virtual void blockingChanged(bool /*enabled*/) {}
    // A Yes/No question without icon, titled with the program title; true on Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // After each stop: the opener's address (Blocked, by the event filter) or the closed
    // window's own address (Closed, by the sweep).
    virtual void stopped(Stop /*how*/, const std::string& /*url*/) {}
};

} // namespace popquell
