// What the program needs of the machine besides files: keys, the date, the
// flushing of the video page to a real screen, a child program's run and the
// messages for the user. Two hosts exist: the terminal (terminal.cpp, the only
// code that knows ncurses) and the headless one of the tests and batch runs.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Date {
  int year = 1991, month = 3, day = 4;
  int dayOfWeek = 1;  // 0 = Sunday
  // The local time of day and the zone's offset from UTC, in minutes; a
  // fixed date (a test's) keeps midnight UTC.
  int hour = 0, minute = 0, second = 0;
  int utcOffsetMinutes = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Whether the setup screens can run (a terminal, or a test's scripted keys).
  virtual bool Interactive() const = 0;
  // BIOS INT 16h 00h: waits for a key; scan code in the high byte, character
  // code in the low byte. Brings the screen up to date first.
  virtual uint16_t WaitKey() = 0;
  virtual bool KeyWaiting() = 0;
  // The video page changed; urgent means bring the screen up to date now,
  // otherwise it may wait a little (console writes during a list run).
  virtual void ScreenChanged(bool urgent) = 0;
  virtual Date Today() = 0;
  // Around a child program: give the terminal to it, and take it back.
  virtual void BeforeChild() = 0;
  virtual void AfterChild() = 0;
  // A message for the user's stderr, shown once the terminal is given back.
  virtual void TellUser(const std::string& line) = 0;
  // Gives the terminal back as it was found (idempotent).
  virtual void Restore() = 0;
};

Host& TheHost();
void SetHost(Host* host);

// Signals only note themselves; long loops call this to end the run cleanly
// (throws ProgramEnd with status 128 + signal).
void CheckSignals();
void InstallSignalHandlers();
extern volatile int PendingSignal;

}  // namespace platform
