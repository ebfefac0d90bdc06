#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

void WriteSubRip(Conversion& conversion, const WriterSettings& settings);

extern const Format kSubRipFormat;
