#pragma once

#include "common/short_string.h"

// One page block per cue: picture, palettes, display region, overlay on and off.
void WriteIAuthorScript(const ShortString& input_file_name, const ShortString& output_base_name,
                        double frame_rate);
