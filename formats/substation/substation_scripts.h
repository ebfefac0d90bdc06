#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

// SubStation Alpha as a whole v4.00 script ([Script Info], [V4 Styles] with a
// Default style, [Events]), as players read it: the output under --clean.
void WriteSubStationAlphaScript(Conversion& conversion, const WriterSettings& settings);

// Advanced SubStation Alpha, a v4.00+ script of the same shape.
void WriteAdvancedSubStationAlpha(Conversion& conversion, const WriterSettings& settings);

extern const Format kAdvancedSubStationAlphaFormat;
