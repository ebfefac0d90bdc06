#pragma once

// Rivlet's library: subtitle files read into cues, cues written in any of
// its formats, and whole conversions as the rivlet program makes them.

#include <rivlet/check.h>
#include <rivlet/convert.h>
#include <rivlet/cue.h>
#include <rivlet/error.h>
#include <rivlet/formats.h>
#include <rivlet/options.h>
#include <rivlet/reader.h>
#include <rivlet/streams.h>
#include <rivlet/writer.h>
