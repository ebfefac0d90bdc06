#pragma once

#include "writers/conversion.h"
#include "writers/format.h"
#include "writers/writer_settings.h"

void WriteSami(Conversion& conversion, const WriterSettings& settings);

extern const Format kSamiFormat;
