#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

// Both copy the frame texts as typed and ignore the frame rate.
void WriteMacSub(Conversion& conversion, const WriterSettings& settings);
void WritePjs(Conversion& conversion, const WriterSettings& settings);

extern const Format kMacSubFormat;
extern const Format kPjsFormat;
