#pragma once

#include "common/short_string.h"
#include "platform/input_file.h"

void WriteSubStationAlpha(const InputFile& input, const ShortString& output_base_name,
                          double frame_rate);
void WriteZeRog(const InputFile& input, const ShortString& output_base_name, double frame_rate);
