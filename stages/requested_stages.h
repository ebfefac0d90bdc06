#pragma once

#include "pipeline/conversion.h"
#include "pipeline/writer_settings.h"

// Adds to the conversion the stages its settings ask for, in their order: the
// disorder warning, --sync or --change-fps, --shift, --remove-hi,
// --merge-same, --max-line-length, then --fix-overlaps, --min-duration,
// --max-cps and --max-duration. A frame time is timed at the settings' frame
// rate where a stage needs its time.
void AddRequestedStages(Conversion& conversion, const WriterSettings& settings);
