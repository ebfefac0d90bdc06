#pragma once

#include "writers/conversion.h"
#include "writers/writer_settings.h"

void WriteDvdSubtitle(Conversion& conversion, const WriterSettings& settings);
