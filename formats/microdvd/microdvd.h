#pragma once

#include "pipeline/format.h"

extern const Format kMicroDvdFormat;
