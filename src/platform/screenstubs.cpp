// STUB: replaced by the screen, console and keyboard pieces.
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "screen/writer.h"
#include "setup/frame.h"
#include "setup/menu.h"
namespace platform {
uint8_t VideoMemory[kPageBytes];
CursorShape Cursor;
void VgaBios::Int10(Regs&) {}
uint8_t VgaBios::InPort(uint16_t) { return 0; }
// The one VgaBios is built on the first call and lasts to the end of the program; as SetBios drops
// its argument, each call returns that same object.
VideoBios& Bios() { static VgaBios b; return b; }
void SetBios(VideoBios*) {}
ConsoleState Console;
void ConsoleReset() {}
void Window(int, int, int, int) {}
void ClrScr() {}
void GotoXY(int, int) {}
int WhereX() { return 1; }
int WhereY() { return 1; }
void TextAttr(uint8_t) {}
void ConsoleWrite(std::string_view) {}
void ConsoleWriteLn(std::string_view) {}
int ReadKey() { return 0; }
// No key is ever reported, so a loop that waits for this to turn true would not end, while ReadKey
// returns 0 at once.
bool KeyPressed() { return false; }
uint16_t BiosReadKey() { return 0; }
uint8_t KeyboardFlags() { return 0x80; }
void ResetKeyboardFlags() {}
uint8_t LetterScan(char) { return 0; }
const char32_t kCp437ToUnicode[256] = {};
std::string Cp437ToUtf8(uint8_t) { return " "; }
uint16_t HeadlessHost::WaitKey() { return 0; }
Date HeadlessHost::Today() { return today; }
// Appends, so told keeps the lines in the order they came, repeats included.
void HeadlessHost::TellUser(const std::string& l) { told.push_back(l); }
uint16_t CharKey(char) { return 0; }
uint16_t ScanKey(uint8_t) { return 0; }
std::string DumpText() { return {}; }
std::string DumpRow(int) { return {}; }
std::string DumpAttrs() { return {}; }
uint8_t CellChar(int, int) { return 0; }
uint8_t CellAttr(int, int) { return 0; }
}  // namespace platform
uint16_t VideoSegment = 0xB800;
uint8_t AdapterKind = 4;
bool WaitRetrace = false;
uint8_t DetectAdapter() { return 4; }
void FastWrite(uint8_t, uint8_t, uint8_t, const ShortString&) {}
// b goes in the high four bits, f in the low: f 7 with b 1 gives 0x17. An f above 15 would spill
// into the bits of b, and the cast drops what b has above 15.
uint8_t MakeAttr(uint8_t f, uint8_t b) { return static_cast<uint8_t>((b << 4) | f); }
ShortString RepeatChar(uint8_t n, char c) { return ShortString(n, c); }
void ClearRect(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t) {}
void DrawFrame(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t, uint16_t) {}
void DrawBox(int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t, uint16_t) {}
void WriteAt(uint8_t, uint8_t, uint8_t, uint8_t, ShortString) {}
void WriteCentred(uint8_t, uint8_t, uint8_t, ShortString) {}
// Only a to z change, 'a' (97) becoming 'A' (65); t is a copy, so the caller's string stays as it
// was.
ShortString UpperCase(ShortString t) { for (auto& c : t) if (c >= 'a' && c <= 'z') c -= 32; return t; }
// Compared as int, so a zero or negative w adds nothing, and text longer than w comes back uncut.
// The bound of 255 ends the loop for a larger w. With w 5, "abc" gets two spaces in front.
ShortString PadLeft(int16_t w, ShortString t) { while ((int)t.size() < w && t.size() < 255) t.insert(0, 1, ' '); return t; }
ShortString PadRight(int16_t w, ShortString t) { while ((int)t.size() < w && t.size() < 255) t += ' '; return t; }
ShortString TrimLeft(ShortString t) { return t; }
ShortString TrimRight(ShortString t) { return t; }
void SetColours(uint8_t, uint8_t) {}
// The space after \xE1 ends the hex escape, which takes in every hex digit that follows it. The 80
// spaces make the text longer than any n up to 80 before Cut gets it.
ShortString TitleText(int n) { return Cut(" Pelorin v1.00b \xE1 (beta)" + std::string(80, ' '), n); }
uint16_t GetKey() { return 0; }
void ShowCursor(bool) {}
void RestoreCursor() {}
void PaintBackdrop(uint8_t) {}
void ShowAbout() {}
void WriteConfigLabel(const ShortString&, bool) {}
void MainMenu() {}
