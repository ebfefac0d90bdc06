#include "sample_cues.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 48> kWords = {
    "the",    "you",     "what",   "we",      "have",   "to",     "know",   "this",
    "there",  "never",   "going",  "right",   "back",   "think",  "time",   "night",
    "where",  "tell",    "something", "always", "train", "station", "maybe", "listen",
    "nobody", "morning", "money",  "again",   "little", "father", "house",  "yesterday",
    "please", "enough",  "doctor", "believe", "together", "tomorrow", "window", "letter",
    "river",  "promise", "forget", "wrong",   "brother", "kitchen", "minutes", "captain",
};
constexpr std::array<char, 4> kEndings = {'.', '?', '!', '.'};
constexpr int kCuesPerFilm = 1200;

// A small fixed-seed generator, so every run produces the same bytes.
class SampleRandom {
 public:
  std::uint32_t Next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % bound);
  }

 private:
  std::uint64_t state_ = 20240601;
};

void AppendSentence(SampleRandom& random, std::string& text) {
  const std::uint32_t words = 2 + random.Next(4);
  for (std::uint32_t i = 0; i < words; ++i) {
    std::string_view word = kWords[random.Next(kWords.size())];
    if (i == 0) {
      text += static_cast<char>(word[0] - 'a' + 'A');
      word.remove_prefix(1);
    } else {
      text += ' ';
    }
    text += word;
  }
  text += kEndings[random.Next(kEndings.size())];
}

}  // namespace

std::vector<std::string> MakeSampleCueLines(std::size_t count) {
  SampleRandom random;
  std::vector<std::string> lines;
  lines.reserve(count);
  std::uint32_t start = 0;
  for (std::size_t cue = 0; cue < count; ++cue) {
    if (cue % kCuesPerFilm == 0) start = 250 + random.Next(500);
    const std::uint32_t end = start + 25 + random.Next(125);
    std::string line = "{" + std::to_string(start) + "}{" + std::to_string(end) + "}";
    AppendSentence(random, line);
    if (cue % 2 == 1) {
      line += '|';
      AppendSentence(random, line);
    }
    lines.push_back(std::move(line));
    start = end + 5 + random.Next(100);
  }
  return lines;
}

void WriteSampleCueFile(const std::string& path, std::size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + path);
  for (const std::string& line : MakeSampleCueLines(count)) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fwrite("\r\n", 1, 2, file);
  }
  if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}
