// The frame characters of every box the program draws, on the screen and in
// the lists' area headings, in one table.
#pragma once

#include <cstdint>

struct FrameChars {
  char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// The screen's styles 0 to 4 (DrawFrame's style) first, then the rules
// without sides that only a list's heading takes.
constexpr FrameChars kFrames[7] = {
    {' ', ' ', ' ', ' ', ' ', ' '},                    // 0 blank
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},  // 1 single
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},  // 2 double
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},  // 3 double sides
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},  // 4 double top and bottom
    {'\xC4', '\xC4', '\xC4', '\xC4', '\xC4', ' '},     // 5 single rules
    {'\xCD', '\xCD', '\xCD', '\xCD', '\xCD', ' '},     // 6 double rules
};
constexpr int kScreenFrames = 5;
