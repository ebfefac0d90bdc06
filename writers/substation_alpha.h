#pragma once

#include "writers/conversion.h"
#include "writers/format.h"
#include "writers/writer_settings.h"

void WriteSubStationAlpha(Conversion& conversion, const WriterSettings& settings);
void WriteZeRog(Conversion& conversion, const WriterSettings& settings);

extern const Format kSubStationAlphaFormat;
extern const Format kZeRogFormat;
