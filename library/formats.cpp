#include <rivlet/error.h>
#include <rivlet/formats.h>
#include <rivlet/options.h>

#include <algorithm>
#include <charconv>
#include <utility>

#include "common/ascii_case.h"
#include "common/real_number.h"
#include "formats/formats.h"
#include "library/input_encoding.h"
#include "library/option_values.h"
#include "platform/text_encoding.h"
#include "timecode/decimal_time.h"

namespace {

[[noreturn]] void ThrowUsage(const std::string& message) {
  throw rivlet::Error(rivlet::ErrorCode::usage, message);
}

// "microdvd, srt or ass": the formats --from names.
std::string InputFormatNamesText() {
  std::string text;
  const FormatRegistry formats = ReadFormats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i > 0) text += i + 1 == formats.size() ? " or " : ", ";
    text += formats[i]->name;
  }
  return text;
}

double FrameRateOf(std::string_view text) {
  const std::optional<double> frame_rate = ParseRealNumber(text);
  const std::string subject = "--fps " + std::string(text);
  if (!frame_rate) {
    throw rivlet::Error(rivlet::ErrorCode::invalid_number, subject + ": invalid numeric format");
  }
  if (!IsUsableFrameRate(*frame_rate)) {
    throw rivlet::Error(rivlet::ErrorCode::refused,
                        subject + ": the frame rate must be a positive number");
  }
  return *frame_rate;
}

std::string EncodingOf(std::string_view text, std::string_view option) {
  if (!IsKnownEncoding(text)) {
    ThrowUsage("unknown encoding '" + std::string(text) + "' (--" + std::string(option) + ")");
  }
  return std::string(text);
}

// A time of --sync and the stages' options: --shift's syntax without a sign.
std::int64_t UnsignedTimeOf(std::string_view option, std::string_view text) {
  const std::optional<std::int64_t> time =
      text.starts_with('-') || text.starts_with('+') ? std::nullopt : ParseShift(text);
  if (!time) {
    ThrowUsage("--" + std::string(option) + " takes a time in seconds (1.5) or hh:mm:ss[.mmm], not '" +
               std::string(text) + "'");
  }
  return *time;
}

double PositiveNumberOf(std::string_view option, std::string_view text, std::string_view what) {
  const std::optional<double> number = ParseRealNumber(text);
  if (!number || !IsUsableFrameRate(*number)) {
    ThrowUsage("--" + std::string(option) + " takes " + std::string(what) + ", not '" +
               std::string(text) + "'");
  }
  return *number;
}

rivlet::FrameRateChange FrameRateChangeOf(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    ThrowUsage("--change-fps takes FROM:TO, two frame rates, not '" + std::string(text) + "'");
  }
  const auto rate = [](std::string_view part) {
    return PositiveNumberOf("change-fps", part, "FROM:TO, two positive frame rates");
  };
  return {rate(text.substr(0, colon)), rate(text.substr(colon + 1))};
}

std::vector<rivlet::SyncPoint> SyncPointsOf(std::string_view text) {
  std::vector<rivlet::SyncPoint> points;
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || points.size() == 2) {
      ThrowUsage("--sync takes OLD=NEW or OLD=NEW,OLD=NEW, not '" + std::string(text) + "'");
    }
    points.push_back({UnsignedTimeOf("sync", pair.substr(0, equals)),
                      UnsignedTimeOf("sync", pair.substr(equals + 1))});
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  if (points.size() == 2) {
    if (points[0].old_ms == points[1].old_ms) ThrowUsage("--sync: the two OLD times are the same");
    // Times that come later must still come later.
    if ((points[1].old_ms > points[0].old_ms) != (points[1].new_ms > points[0].new_ms) ||
        points[1].new_ms == points[0].new_ms) {
      ThrowUsage("--sync: the mapping of " + std::string(text) + " is not increasing");
    }
  }
  return points;
}

int CountOf(std::string_view option, std::string_view text, std::string_view what) {
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count <= 0) {
    ThrowUsage("--" + std::string(option) + " takes a whole number of " + std::string(what) +
               " above 0, not '" + std::string(text) + "'");
  }
  return count;
}

}  // namespace

const Format* FindFormatOrMenuEntry(std::string_view text) {
  if (const Format* format = FindFormat(text)) return format;
  // Digits only: from_chars takes no sign and no blanks.
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return nullptr;
  for (const Format* format : MenuFormats()) {
    if (format->menu_number == number) return format;
  }
  return nullptr;
}

const Format& OutputFormatOf(const rivlet::Options& options) {
  const Format* format = FindFormatOrMenuEntry(options.format);
  if (format == nullptr) {
    ThrowUsage("unknown format '" + options.format + "' (--list-formats shows them)");
  }
  return *format;
}

const Format* InputFormatOf(const rivlet::Options& options) {
  if (options.from.empty()) return nullptr;
  const Format* format = FindFormat(options.from, ReadFormats());
  if (format == nullptr) {
    ThrowUsage("--from takes " + InputFormatNamesText() + ", not '" + options.from + "'");
  }
  return format;
}

bool NeedsFrameRate(const Format& format, const rivlet::Options& options) {
  // The stages that compare or move times time the frames.
  if (StageSettingsOf(options).UsesTimes()) return true;
  switch (format.frame_rate) {
    case FrameRateNeed::kAlways:
      return true;
    case FrameRateNeed::kNever:
      // Moving or re-rating frames goes through their times.
      return options.shift_ms.has_value() || options.to_fps.has_value();
    case FrameRateNeed::kForClockTimes:
      // --time-structure asks for clock times.
      return options.time_structure.has_value();
  }
  return true;
}

std::optional<std::int64_t> ParseShift(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto value_of = [](std::string_view digits) {
    std::int64_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
  };
  if (!all_digits(decimals)) return std::nullopt;
  // Up to about 31 years either way: more is surely a mistake, and stays clear of overflow.
  constexpr std::size_t kMostSecondDigits = 9;
  std::int64_t seconds = 0;
  if (whole.find(':') == std::string_view::npos) {
    if (!all_digits(whole) || whole.size() > kMostSecondDigits) return std::nullopt;
    if (whole.empty() && decimals.empty()) return std::nullopt;
    seconds = value_of(whole);
  } else {
    // hh:mm:ss, the hours of any width up to the limit, minutes and seconds two digits each.
    const std::size_t colon = whole.find(':');
    const std::string_view hours = whole.substr(0, colon);
    const std::string_view rest = whole.substr(colon + 1);
    if (hours.empty() || hours.size() > 5 || !all_digits(hours) || rest.size() != 5 ||
        rest[2] != ':' || !all_digits(rest.substr(0, 2)) || !all_digits(rest.substr(3))) {
      return std::nullopt;
    }
    const std::int64_t minutes = value_of(rest.substr(0, 2));
    const std::int64_t second_count = value_of(rest.substr(3));
    if (minutes > 59 || second_count > 59) return std::nullopt;
    if (point != std::string_view::npos && decimals.empty()) return std::nullopt;
    seconds = (value_of(hours) * 60 + minutes) * 60 + second_count;
  }
  std::int64_t milliseconds = seconds * 1000;
  std::int64_t scale = 100;
  for (std::size_t i = 0; i < decimals.size() && i < 3; ++i, scale /= 10) {
    milliseconds += (decimals[i] - '0') * scale;
  }
  if (decimals.size() > 3 && decimals[3] >= '5') ++milliseconds;
  return negative ? -milliseconds : milliseconds;
}

rivlet::Options WithDefaults(rivlet::Options options, const Format& format) {
  // The formats only batch mode offers are made for today's players alone.
  if (format.menu_number == kNotInMenu) options.legacy = false;
  return WithReadingDefaults(std::move(options));
}

rivlet::Options WithReadingDefaults(rivlet::Options options) {
  if (!options.styles) {
    options.styles = options.legacy ? rivlet::Styles::keep : rivlet::Styles::translate;
  }
  if (!options.from_encoding && !options.legacy) {
    options.from_encoding = std::string(kDetectEncoding);
  }
  return options;
}

StyleCodes StyleCodesOf(rivlet::Styles styles) {
  switch (styles) {
    case rivlet::Styles::keep:
      return StyleCodes::kKeep;
    case rivlet::Styles::strip:
      return StyleCodes::kStrip;
    case rivlet::Styles::translate:
      return StyleCodes::kTranslate;
  }
  return StyleCodes::kKeep;
}

StageSettings StageSettingsOf(const rivlet::Options& options) {
  StageSettings stages;
  if (!options.sync.empty()) {
    const rivlet::SyncPoint& first = options.sync.front();
    TimeMapping mapping{first.old_ms, first.new_ms, 1.0};
    if (options.sync.size() == 2) {
      const rivlet::SyncPoint& second = options.sync.back();
      mapping.scale = static_cast<double>(second.new_ms - first.new_ms) /
                      static_cast<double>(second.old_ms - first.old_ms);
    }
    stages.retiming = mapping;
  }
  stages.remove_hearing_impaired = options.remove_hi;
  stages.merge_same = options.merge_same;
  if (options.merge_gap_ms) stages.merge_gap_milliseconds = *options.merge_gap_ms;
  stages.max_line_length = options.max_line_length.value_or(0);
  stages.fix_overlaps = options.fix_overlaps;
  stages.min_gap_milliseconds = options.min_gap_ms.value_or(0);
  stages.min_duration_milliseconds = options.min_duration_ms;
  stages.max_duration_milliseconds = options.max_duration_ms;
  stages.max_characters_per_second = options.max_cps;
  return stages;
}

TimeMapping FrameRateChangeMapping(const rivlet::FrameRateChange& change) {
  return {0, 0, change.from / change.to};
}

rivlet::Format PublicFormat(const Format& format) {
  rivlet::Format shown;
  shown.name = format.name;
  shown.label = format.label;
  shown.extension = format.extension;
  shown.other_extensions.assign(format.other_extensions.begin(), format.other_extensions.end());
  shown.reads = format.Reads();
  shown.writes = format.write != nullptr;
  shown.menu_number = format.menu_number;
  shown.counts_frames = format.writes_frame_numbers;
  shown.copies_frames = format.frame_rate == FrameRateNeed::kNever;
  shown.needs_template = format.needs_template;
  shown.timecode_rates.assign(format.timecode_rates.begin(), format.timecode_rates.end());
  return shown;
}

namespace rivlet {

std::vector<Format> formats() {
  std::vector<Format> all;
  for (const ::Format* format : ListedFormats()) all.push_back(PublicFormat(*format));
  return all;
}

Format find_format(std::string_view name_or_number) {
  Options named;
  named.format = std::string(name_or_number);
  return PublicFormat(OutputFormatOf(named));
}

void set_option(Options& options, std::string_view name, std::string_view value) {
  const std::string text(value);
  Options named;
  if (name == "format") {
    named.format = text;
    options.format = std::string(OutputFormatOf(named).name);
  } else if (name == "from") {
    named.from = text;
    options.from = std::string(InputFormatOf(named)->name);
  } else if (name == "fps") {
    options.fps = FrameRateOf(value);
  } else if (name == "to-fps") {
    const std::optional<double> rate = ParseRealNumber(value);
    if (!rate || !IsUsableFrameRate(*rate)) {
      ThrowUsage("--to-fps takes a positive frame rate, not '" + text + "'");
    }
    options.to_fps = *rate;
  } else if (name == "shift") {
    const std::optional<std::int64_t> shift = ParseShift(value);
    if (!shift) ThrowUsage("--shift takes seconds (-1.5) or [-]hh:mm:ss[.mmm], not '" + text + "'");
    options.shift_ms = *shift;
  } else if (name == "change-fps") {
    options.change_fps = FrameRateChangeOf(value);
  } else if (name == "sync") {
    options.sync = SyncPointsOf(value);
  } else if (name == "remove-hi") {
    options.remove_hi = true;
  } else if (name == "merge-same") {
    options.merge_same = true;
  } else if (name == "merge-gap") {
    options.merge_gap_ms = UnsignedTimeOf(name, value);
  } else if (name == "max-line-length") {
    options.max_line_length = CountOf(name, value, "characters");
  } else if (name == "join-offset") {
    options.join_offset_ms.clear();
    for (std::string_view rest = value;;) {
      const std::size_t comma = rest.find(',');
      options.join_offset_ms.push_back(UnsignedTimeOf(name, rest.substr(0, comma)));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  } else if (name == "max-lines") {
    options.max_lines = CountOf(name, value, "lines");
  } else if (name == "fix-overlaps") {
    options.fix_overlaps = true;
  } else if (name == "min-gap") {
    options.min_gap_ms = UnsignedTimeOf(name, value);
  } else if (name == "min-duration") {
    options.min_duration_ms = UnsignedTimeOf(name, value);
  } else if (name == "max-duration") {
    options.max_duration_ms = UnsignedTimeOf(name, value);
  } else if (name == "max-cps") {
    options.max_cps = PositiveNumberOf(name, value, "a number of characters a second above 0");
  } else if (name == "clean") {
    options.legacy = false;
  } else if (name == "legacy") {
    options.legacy = true;
  } else if (name == "in-place") {
    options.in_place = true;
  } else if (name == "no-clobber") {
    options.no_clobber = true;
  } else if (name == "styles") {
    if (value == "keep") {
      options.styles = Styles::keep;
    } else if (value == "strip") {
      options.styles = Styles::strip;
    } else if (value == "translate") {
      options.styles = Styles::translate;
    } else {
      ThrowUsage("--styles takes keep, strip or translate, not '" + text + "'");
    }
  } else if (name == "from-encoding") {
    options.from_encoding = EqualsIgnoringCase(value, kDetectEncoding)
                                ? std::string(kDetectEncoding)
                                : EncodingOf(value, name);
  } else if (name == "to-encoding") {
    options.to_encoding = EncodingOf(value, name);
  } else if (name == "template") {
    options.template_file = text;
  } else if (name == "time-structure") {
    options.time_structure = text;
  } else if (name == "newline") {
    options.newline = text;
  } else {
    ThrowUsage("unknown option '--" + std::string(name) + "'");
  }
}

}  // namespace rivlet
