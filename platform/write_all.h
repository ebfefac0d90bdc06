#pragma once

#include <string_view>

// Writes every byte to the descriptor: short writes and interrupted calls are
// retried, and a descriptor that would block is waited for. Returns 0, or the
// errno value of the failure (EIO when the system wrote nothing without saying why).
int WriteAllBytes(int descriptor, std::string_view bytes);
