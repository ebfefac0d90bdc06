#pragma once

#include "common/short_string.h"
#include "platform/input_file.h"

// One page block per cue: picture, palettes, display region, overlay on and off.
void WriteIAuthorScript(const InputFile& input, const ShortString& output_base_name,
                        double frame_rate);
