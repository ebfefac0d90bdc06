#pragma once

#include "pipeline/conversion.h"
#include "pipeline/format.h"
#include "pipeline/writer_settings.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings);
void WriteDks(Conversion& conversion, const WriterSettings& settings);

extern const Format kTmPlayerFormat;
extern const Format kDksFormat;
