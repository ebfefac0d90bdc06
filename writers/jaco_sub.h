#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteJacoSub(Conversion& conversion, const WriterSettings& settings);
