#pragma once

#include "writers/conversion.h"
#include "writers/format.h"
#include "writers/writer_settings.h"

// One page block per cue: picture, palettes, display region, overlay on and off.
void WriteIAuthorScript(Conversion& conversion, const WriterSettings& settings);

extern const Format kIAuthorScriptFormat;
