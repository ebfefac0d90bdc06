#pragma once

#include "writers/conversion.h"
#include "writers/format.h"
#include "writers/writer_settings.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings);
void WriteDks(Conversion& conversion, const WriterSettings& settings);

extern const Format kTmPlayerFormat;
extern const Format kDksFormat;
