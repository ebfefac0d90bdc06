#include "library/streams.h"

#include <istream>
#include <utility>
#include <variant>

#include "formats/formats.h"
#include "library/input_checks.h"
#include "library/input_encoding.h"
#include "platform/refusal.h"
#include "platform/spooled_input.h"

namespace {

// Only a regular file is converted; anything else is refused for what it is.
void RefuseUnusableInput(const std::string& path) {
  switch (KindOfInputFile(path)) {
    case InputFileKind::kNotFound:
      throw Refusal(path + ": file not found");
    case InputFileKind::kDirectory:
      throw Refusal(path + ": is a directory");
    case InputFileKind::kOtherFile:
      throw Refusal(path + ": is not a regular file");
    case InputFileKind::kSymbolicLinkLoop:
      throw Refusal(path + ": too many symbolic links");
    case InputFileKind::kRegularFile:
      break;
  }
}

constexpr std::string_view kNotASubtitle = ": not a subtitle format Rivlet reads (--from NAME forces one)";

std::unique_ptr<InputFile> OpenUndecoded(const rivlet::Input& input) {
  using Source = rivlet::Input::Source;
  const auto& source = input.source().from;
  if (const auto* file = std::get_if<Source::File>(&source)) {
    RefuseUnusableInput(file->path);
    return std::make_unique<InputFile>(file->path);
  }
  if (std::holds_alternative<Source::StandardInput>(source)) {
    return InputFile::StandardInput(input.name());
  }
  SpooledInput spool(input.name());
  if (const auto* text = std::get_if<Source::Text>(&source)) {
    spool.Write(text->bytes);
  } else {
    std::istream& stream = std::get<Source::Stream>(source).stream;
    char block[1 << 14];
    while (stream.read(block, sizeof block) || stream.gcount() > 0) {
      spool.Write({block, static_cast<std::size_t>(stream.gcount())});
    }
    if (stream.bad()) throw Refusal(input.name() + ": the stream could not be read");
  }
  return spool.Finish();
}

// Only blank lines, after a UTF-8 byte order mark where there is one; the
// first other byte ends the look. A stream is looked at in the start it
// keeps: one that goes on past it is not empty, whatever its reader finds.
bool HoldsOnlyBlankLines(const InputFile& input) {
  // Nearly every input has text in its first bytes: a page of stack is read into.
  char block[1 << 12];
  const std::uint64_t end = input.IsStream() ? InputFile::kKeptStreamBytes : UINT64_MAX;
  for (std::uint64_t offset = 0;;) {
    if (offset >= end) return false;
    const std::size_t count = input.ReadAt(block, sizeof block, offset);
    if (count == 0) return true;
    std::string_view bytes(block, count);
    if (offset == 0 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (bytes.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
    offset += count;
  }
}

}  // namespace

InputOfFormat OpenInputOfFormat(const rivlet::Input& input, const Format* named,
                                const std::optional<std::string>& from_encoding,
                                Diagnostics& warnings) {
  const std::shared_ptr<const InputFile> opened = OpenUndecoded(input);
  if (named != nullptr && named->own_encoding) return {opened, *named};
  // A format that names its own encoding is told from its bytes as they stand,
  // before an encoding is looked for in them (a binary one has none).
  const Format* undecoded = nullptr;
  if (named == nullptr) {
    undecoded = DetectFormat(*opened);
    if (undecoded != nullptr && undecoded->own_encoding) return {opened, *undecoded};
  }
  std::unique_ptr<InputFile> decoded = InputInUtf8(opened, from_encoding, warnings);
  const InputFile& text = decoded ? *decoded : *opened;
  // Bytes that needed no decoding have been told apart already.
  const Format* format = named != nullptr ? named : decoded ? DetectFormat(text) : undecoded;
  if (format == nullptr) {
    throw Refusal(text.Name() + std::string(kNotASubtitle));
  }
  const bool is_empty = !format->own_encoding && HoldsOnlyBlankLines(text);
  if (format->own_encoding || !decoded) return {opened, *format, is_empty};
  return {std::move(decoded), *format, is_empty};
}

namespace rivlet {

Input Input::file(std::string path) {
  return Input(std::make_shared<const Source>(Source{Source::File{std::move(path)}}));
}
Input Input::standard_input() {
  return Input(std::make_shared<const Source>(Source{Source::StandardInput{}}));
}
Input Input::stream(std::istream& stream) {
  return Input(std::make_shared<const Source>(Source{Source::Stream{stream}}));
}
Input Input::text(std::string bytes) {
  return Input(std::make_shared<const Source>(Source{Source::Text{std::move(bytes)}}));
}

Output Output::file(std::string path) {
  return Output(std::make_shared<const Target>(Target{Target::File{std::move(path)}}));
}
Output Output::standard_output() {
  return Output(std::make_shared<const Target>(Target{Target::StandardOutput{}}));
}
Output Output::stream(std::ostream& stream) {
  return Output(std::make_shared<const Target>(Target{Target::Stream{stream}}));
}
Output Output::text(std::string& bytes) {
  return Output(std::make_shared<const Target>(Target{Target::Text{bytes}}));
}

std::string Input::name() const {
  struct Named {
    std::string operator()(const Source::File& file) const { return file.path; }
    std::string operator()(const Source::StandardInput&) const { return "standard input"; }
    std::string operator()(const Source::Stream&) const { return "stream"; }
    std::string operator()(const Source::Text&) const { return "text"; }
  };
  return std::visit(Named{}, source_->from);
}

std::string Output::name() const {
  struct Named {
    std::string operator()(const Target::File& file) const { return file.path; }
    std::string operator()(const Target::StandardOutput&) const { return "standard output"; }
    std::string operator()(const Target::Stream&) const { return "stream"; }
    std::string operator()(const Target::Text&) const { return "text"; }
  };
  return std::visit(Named{}, target_->to);
}

}  // namespace rivlet
