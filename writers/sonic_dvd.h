#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteSonicDvd(Conversion& conversion, const WriterSettings& settings);
