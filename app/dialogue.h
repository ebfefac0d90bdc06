#pragma once

#include <cstdint>

#include "common/short_string.h"

// The whole dialogue on TheConsole(): the screen, the input file and its tests,
// the frame rate, the output name, the format menu and the one conversion.
// Ends the program by throwing Refusal (exit code 1) or RuntimeError; otherwise returns
// after exactly one writer has run, with the name of the file it wrote.
ShortString RunDialogue();

// A double-line frame in white on the current background; an edge whose
// length would be zero or less is left out.
void DrawBox(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
// The key hints "Start Conversion" and "Exit" on row 25.
void DrawCommandBar();
// Leaves the cursor at column 1, row 1, behind an invisible block, with the
// background black.
void ParkCursor();
