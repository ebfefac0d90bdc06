#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#pragma GCC visibility push(default)
namespace rivlet {

// Where a conversion's input comes from. It is read once.
class Input {
 public:
  static Input file(std::string path);
  // Read in place where it is a regular file, else once as it streams, its
  // format and encoding told from its first 64 KiB.
  static Input standard_input();
  // The stream is read to its end before anything is written; it must
  // outlive the call it is given to.
  static Input stream(std::istream& stream);
  static Input text(std::string bytes);

  // What messages call it: the path, "standard input", "stream" or "text".
  std::string name() const;

  // What the library reads it by, known only inside the library.
  struct Source;
  const Source& source() const { return *source_; }

 private:
  explicit Input(std::shared_ptr<const Source> source) : source_(std::move(source)) {}
  std::shared_ptr<const Source> source_;
};

// Where a conversion's output goes. It appears whole or not at all: a file
// is written under a temporary name and renamed over the path at the end
// (the mode and owner of a file it replaces kept); a stream or a string gets
// the bytes once all of them are made.
class Output {
 public:
  static Output file(std::string path);
  // Written as the bytes are made, after the input is tested.
  static Output standard_output();
  // The stream and the string must outlive the call they are given to.
  static Output stream(std::ostream& stream);
  // The bytes replace what the string held.
  static Output text(std::string& bytes);

  // What messages call it: the path, "standard output", "stream" or "text".
  std::string name() const;

  // What the library writes it by, known only inside the library.
  struct Target;
  const Target& target() const { return *target_; }

 private:
  explicit Output(std::shared_ptr<const Target> target) : target_(std::move(target)) {}
  std::shared_ptr<const Target> target_;
};

}  // namespace rivlet
#pragma GCC visibility pop
