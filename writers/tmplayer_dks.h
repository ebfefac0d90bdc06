#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteTmPlayer(Conversion& conversion, const WriterSettings& settings);
void WriteDks(Conversion& conversion, const WriterSettings& settings);
