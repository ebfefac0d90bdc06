#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

// One page block per cue: picture, palettes, display region, overlay on and off.
void WriteIAuthorScript(Conversion& conversion, const WriterSettings& settings);

extern const Format kIAuthorScriptFormat;
