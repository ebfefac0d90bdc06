#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteSami(Conversion& conversion, const WriterSettings& settings);
