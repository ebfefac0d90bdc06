#include "library/pipeline.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <variant>

#include "formats/convert.h"
#include "library/streams.h"
#include "pipeline/conversion.h"
#include "stages/requested_stages.h"
#include "platform/runtime_error.h"

namespace {

// A stream or a string gets the bytes once they are all made: they are
// written to a file in memory of their own, and copied out after the end.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& name) : descriptor_(memfd_create(name.c_str(), MFD_CLOEXEC)) {
    if (descriptor_ < 0) ThrowFileError(FailingOperation::kCreateOutput, name, errno);
  }
  ~MemoryFile() { ::close(descriptor_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int Descriptor() const { return descriptor_; }

  // Hands what was written to take, block by block.
  void CopyOut(const std::string& name, const std::function<void(std::string_view)>& take) const {
    char block[1 << 16];
    for (off_t offset = 0;;) {
      const ssize_t count = pread(descriptor_, block, sizeof block, offset);
      if (count == 0) return;
      if (count < 0) {
        if (errno == EINTR) continue;
        ThrowFileError(FailingOperation::kWriteOutput, name, errno);
      }
      take({block, static_cast<std::size_t>(count)});
      offset += count;
    }
  }

 private:
  int descriptor_;
};

// A stream with no bytes.
class NoBytes final : public ByteStream {
 public:
  std::size_t Read(char*, std::size_t) override { return 0; }
};

// Runs the conversion into output: convert(output_file_name, settings) with
// the settings' descriptor set where the output is no file.
template <typename Convert>
void IntoOutput(const rivlet::Output& output, const WriterSettings& settings, Convert&& convert) {
  using Target = rivlet::Output::Target;
  const auto& target = output.target().to;
  if (const auto* file = std::get_if<Target::File>(&target)) {
    convert(file->path, settings);
    return;
  }
  WriterSettings in_place = settings;
  if (std::holds_alternative<Target::StandardOutput>(target)) {
    in_place.output_descriptor = STDOUT_FILENO;
    convert(output.name(), in_place);
    return;
  }
  const MemoryFile memory(output.name());
  in_place.output_descriptor = memory.Descriptor();
  convert(output.name(), in_place);
  if (const auto* text = std::get_if<Target::Text>(&target)) {
    std::string& bytes = text->bytes;
    bytes.clear();
    memory.CopyOut(output.name(), [&bytes](std::string_view block) { bytes += block; });
    return;
  }
  std::ostream& stream = std::get<Target::Stream>(target).stream;
  memory.CopyOut(output.name(), [&stream](std::string_view block) {
    stream.write(block.data(), static_cast<std::streamsize>(block.size()));
  });
  if (!stream) ThrowFileError(FailingOperation::kWriteOutput, output.name(), EIO);
}

}  // namespace

void RunConversion(const Format& format, const InputFile& input, const Format& input_format,
                   const ReaderSettings& reader_settings, const WriterSettings& settings,
                   const rivlet::Output& output) {
  IntoOutput(output, settings, [&](const std::string& name, const WriterSettings& writer) {
    // The input is read once: its shape is tested as it is converted.
    ConvertInto(format, input, name, writer, InputShape::kUntested, input_format, reader_settings);
  });
}

void RunConversion(const Format& format, std::unique_ptr<CueReader> cues,
                   const WriterSettings& settings, const rivlet::Output& output) {
  // The cues come from memory: the conversion's input is empty.
  const InputFile nothing(std::make_unique<NoBytes>(), "cues");
  IntoOutput(output, settings, [&](const std::string& name, const WriterSettings& writer) {
    Conversion conversion(nothing, name, {}, {}, writer.output_encoding,
                          writer.output_descriptor, false, writer.replacing);
    conversion.ReadCuesFrom(std::move(cues));
    AddRequestedStages(conversion, writer);
    format.write(conversion, writer);
    conversion.Finish();
  });
}
