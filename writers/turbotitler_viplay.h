#pragma once

#include "common/short_string.h"

void WriteTurboTitler(const ShortString& input_file_name, const ShortString& output_base_name,
                      double frame_rate);
void WriteViplay(const ShortString& input_file_name, const ShortString& output_base_name,
                 double frame_rate);
