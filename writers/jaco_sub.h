#pragma once

#include "common/short_string.h"

void WriteJacoSub(const ShortString& input_file_name, const ShortString& output_base_name,
                  double frame_rate);
