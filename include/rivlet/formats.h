#pragma once

#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)
namespace rivlet {

// One subtitle format as Rivlet knows it.
struct Format {
  // What Options::format and Options::from take ("srt"); stable.
  std::string name;
  // "SubRip (*.SRT)", as the format list shows it.
  std::string label;
  // What an output's base name is given (".Srt"), as rivlet names its outputs.
  std::string extension;
  // Other extensions that name it in an output's name (".dfxp" for TTML).
  std::vector<std::string> other_extensions;
  bool reads = false;
  bool writes = false;
  // Its entry in the dialogue's menu, from 1; 0 for the formats it does not offer.
  int menu_number = 0;
  // It writes frame numbers, not clock times: Options::to_fps is for it.
  bool counts_frames = false;
  // It writes the input's frame numbers as they are, needing a frame rate
  // only where they are moved or re-rated.
  bool copies_frames = false;
  // It is written after Options::template_file.
  bool needs_template = false;
  // The frame rates it writes time codes at: the first unless Options::to_fps
  // or fps names another; to_fps takes these alone. Empty where it writes none.
  std::vector<double> timecode_rates;
};

// Every format, in the order of rivlet's format list: the dialogue's menu,
// then those only batch mode offers.
std::vector<Format> formats();

// The format of that name (in any case) or menu number; throws Error
// (ErrorCode::usage) for any other text.
Format find_format(std::string_view name_or_number);

}  // namespace rivlet
#pragma GCC visibility pop
