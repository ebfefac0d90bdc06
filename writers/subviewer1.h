#pragma once

#include "writers/conversion.h"
#include "writers/format.h"
#include "writers/writer_settings.h"

void WriteSubViewer1(Conversion& conversion, const WriterSettings& settings);

extern const Format kSubViewer1Format;
