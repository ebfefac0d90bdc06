#pragma once

#include "common/short_string.h"
#include "platform/input_file.h"

void WriteMPlayer2(const InputFile& input, const ShortString& output_base_name, double frame_rate);
// Copies the frame texts as typed and ignores the frame rate.
void WriteMPlayer(const InputFile& input, const ShortString& output_base_name, double frame_rate);
