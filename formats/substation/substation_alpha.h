#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

void WriteSubStationAlpha(Conversion& conversion, const WriterSettings& settings);

extern const Format kSubStationAlphaFormat;
