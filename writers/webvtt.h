#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteWebVtt(Conversion& conversion, const WriterSettings& settings);
