#pragma once

#include "common/short_string.h"
#include "platform/input_file.h"

// Both copy the frame texts as typed and ignore the frame rate.
void WriteMacSub(const InputFile& input, const ShortString& output_base_name, double frame_rate);
void WritePjs(const InputFile& input, const ShortString& output_base_name, double frame_rate);
