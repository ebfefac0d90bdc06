#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteRealTime(Conversion& conversion, const WriterSettings& settings);
