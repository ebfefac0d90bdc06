#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteSubSonic(Conversion& conversion, const WriterSettings& settings);
