#pragma once

#include <new>
#include <string>
#include <utility>

#include <rivlet/error.h>

#include "platform/refusal.h"
#include "platform/runtime_error.h"

// Runs action, and turns what the conversion library throws into the one
// exception of the public API; a refusal that names no file of its own is
// about file.
template <typename Action>
decltype(auto) WithPublicErrors(const std::string& file, Action&& action) {
  try {
    return std::forward<Action>(action)();
  } catch (const Refusal& refusal) {
    if (!refusal.File().empty()) {
      throw rivlet::Error(rivlet::ErrorCode::refused, refusal.Message(), refusal.File(),
                          refusal.Line());
    }
    throw rivlet::Error(rivlet::ErrorCode::refused, refusal.Message(), file);
  } catch (const RuntimeError& error) {
    throw rivlet::Error(static_cast<rivlet::ErrorCode>(error.Number()),
                        error.Subject() + ": " + error.Reason(), error.Subject());
  } catch (const std::bad_alloc&) {
    throw rivlet::Error(rivlet::ErrorCode::out_of_memory, file + ": out of memory", file);
  }
}
