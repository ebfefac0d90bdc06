#pragma once

#include <string_view>

// Where the conversion library hands its warnings about one input (cues out of
// order, a line cut short); it prints nothing itself. The program says how
// they reach the user.
class Diagnostics {
 public:
  virtual void Warn(std::string_view message) = 0;

 protected:
  ~Diagnostics() = default;
};
