#pragma once

#include "common/short_string.h"

void WriteMPlayer2(const ShortString& input_file_name, const ShortString& output_base_name,
                   double frame_rate);
// Copies the frame texts as typed and ignores the frame rate.
void WriteMPlayer(const ShortString& input_file_name, const ShortString& output_base_name,
                  double frame_rate);
