#pragma once

#include "common/short_string.h"

// Both copy the frame texts as typed and ignore the frame rate.
void WriteMacSub(const ShortString& input_file_name, const ShortString& output_base_name,
                 double frame_rate);
void WritePjs(const ShortString& input_file_name, const ShortString& output_base_name,
              double frame_rate);
