#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

// MicroDVD again: the frame-rate line {1}{1}RATE, then every cue with its
// frames at the output rate (--to-fps, else the input's).
void WriteMicroDvd(Conversion& conversion, const WriterSettings& settings);

extern const Format kMicroDvdFormat;
