/*
 * Hands the view to write until it is empty, cutting from its front what the system took each
 * time.
 */
#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

int WriteAllBytes(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(descriptor, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waiting{descriptor, POLLOUT, 0};
      // The result can go unread: the next write shows whether the descriptor is ready or broken.
      poll(&waiting, 1, -1);
    } else {
      return count < 0 ? errno : EIO;
    }
  }
  return 0;
}
