#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <rivlet/formats.h>
#include <rivlet/options.h>

#include "pipeline/format.h"
#include "pipeline/reading_rules.h"
#include "pipeline/stage_settings.h"

// The option values as the conversion takes them, and the format registry as
// the public API shows it.

// A name of the registry in any case, or a menu number; null for anything else.
const Format* FindFormatOrMenuEntry(std::string_view name_or_number);
// The output format that options.format names; throws rivlet::Error (usage).
const Format& OutputFormatOf(const rivlet::Options& options);
// The input format that options.from names; null when it names none (detect).
// Throws rivlet::Error (usage) for a name of no format Rivlet reads.
const Format* InputFormatOf(const rivlet::Options& options);

// Whether the conversion into format needs the input's frame rate (-r, or
// the input's frame-rate line): to render times (a format that needs the rate
// only for clock times does when given a time structure), or to move or
// re-rate the frames of a format that writes frame numbers, or for a stage
// that compares or moves times.
bool NeedsFrameRate(const Format& format, const rivlet::Options& options);

// --shift's TIME: seconds with an optional sign and decimals ("-1.5"), or
// [-]hh:mm:ss[.mmm]; in milliseconds, halves away from zero.
std::optional<std::int64_t> ParseShift(std::string_view text);

// The options with the defaults that depend on others filled in: no legacy
// output for the formats only batch mode offers, the styles translated and the
// encoding detected unless legacy.
rivlet::Options WithDefaults(rivlet::Options options, const Format& format);
// The same for reading alone: the styles and the encoding.
rivlet::Options WithReadingDefaults(rivlet::Options options);
StyleCodes StyleCodesOf(rivlet::Styles styles);

// The stages the options ask for, --sync among them; --change-fps, which an
// input timed in frames takes as its rate, is not.
StageSettings StageSettingsOf(const rivlet::Options& options);
// --change-fps as the map of an input's times in milliseconds.
TimeMapping FrameRateChangeMapping(const rivlet::FrameRateChange& change);

rivlet::Format PublicFormat(const Format& format);
