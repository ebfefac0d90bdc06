#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <rivlet/cue.h>

#include "common/cue.h"
#include "pipeline/cue_reader.h"

// A cue of the conversion copied out, its times in milliseconds as given.
rivlet::Cue OwningCue(const Cue& cue, std::int64_t start_ms, std::int64_t end_ms);

// Lends cues held in memory to the conversion, one at a time, as a reader of
// an input timed in milliseconds would; the cues must outlive it.
std::unique_ptr<CueReader> ReaderOfCues(std::span<const rivlet::Cue> cues);
