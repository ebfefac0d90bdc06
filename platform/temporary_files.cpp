#include "platform/temporary_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

enum SlotState : int { kFree, kFilling, kRecorded, kRemoving };

struct Slot {
  std::atomic<int> state{kFree};
  char name[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free flags");

// One output is written at a time; the rest is room for a handler that has
// taken a slot on another thread while the program goes on to the next output.
// Constant-initialized, so that no start-up code writes its pages.
constinit Slot slots[4];

void (*preparation)() = nullptr;

}  // namespace

void SetTemporaryFilePreparation(void (*prepare)()) { preparation = prepare; }

void PrepareForTemporaryFiles() {
  [[maybe_unused]] static const bool prepared = [] {
    if (preparation != nullptr) preparation();
    return true;
  }();
}

int RecordTemporaryFile(std::string_view name) {
  PrepareForTemporaryFiles();
  if (name.size() >= PATH_MAX) return -1;
  for (int index = 0; index < static_cast<int>(std::size(slots)); ++index) {
    Slot& slot = slots[index];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.state.store(kRecorded, std::memory_order_release);
    return index;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0) return;
  // A handler that has taken the slot keeps it: the program is ending.
  int expected = kRecorded;
  slots[slot].state.compare_exchange_strong(expected, kFree);
}

void RemoveTemporaryFiles() {
  for (Slot& slot : slots) {
    int expected = kRecorded;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) unlink(slot.name);
  }
}
