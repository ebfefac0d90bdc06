#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <variant>

#pragma GCC visibility push(default)
namespace rivlet {

// Where a conversion's input comes from. It is read once.
class Input {
 public:
  static Input file(std::string path) { return Input(File{std::move(path)}); }
  static Input standard_input() { return Input(StandardInput{}); }
  // The stream is read to its end before anything is written; it must
  // outlive the call it is given to.
  static Input stream(std::istream& stream) { return Input(Stream{stream}); }
  static Input text(std::string bytes) { return Input(Text{std::move(bytes)}); }

  // What messages call it: the path, "standard input", "stream" or "text".
  std::string name() const;

  struct File {
    std::string path;
  };
  struct StandardInput {};
  struct Stream {
    std::reference_wrapper<std::istream> stream;
  };
  struct Text {
    std::string bytes;
  };
  const std::variant<File, StandardInput, Stream, Text>& source() const { return source_; }

 private:
  explicit Input(std::variant<File, StandardInput, Stream, Text> source)
      : source_(std::move(source)) {}
  std::variant<File, StandardInput, Stream, Text> source_;
};

// Where a conversion's output goes. It appears whole or not at all: a file
// is written under a temporary name and renamed over the path at the end
// (the mode and owner of a file it replaces kept); a stream or a string gets
// the bytes once all of them are made.
class Output {
 public:
  static Output file(std::string path) { return Output(File{std::move(path)}); }
  // Written as the bytes are made, after the input is tested.
  static Output standard_output() { return Output(StandardOutput{}); }
  // The stream and the string must outlive the call they are given to.
  static Output stream(std::ostream& stream) { return Output(Stream{stream}); }
  // The bytes replace what the string held.
  static Output text(std::string& bytes) { return Output(Text{bytes}); }

  // What messages call it: the path, "standard output", "stream" or "text".
  std::string name() const;

  struct File {
    std::string path;
  };
  struct StandardOutput {};
  struct Stream {
    std::reference_wrapper<std::ostream> stream;
  };
  struct Text {
    std::reference_wrapper<std::string> bytes;
  };
  const std::variant<File, StandardOutput, Stream, Text>& target() const { return target_; }

 private:
  explicit Output(std::variant<File, StandardOutput, Stream, Text> target)
      : target_(std::move(target)) {}
  std::variant<File, StandardOutput, Stream, Text> target_;
};

}  // namespace rivlet
#pragma GCC visibility pop
