#include "common/copy_bytes.h"

void MoveLongBytes(char* to, const char* from, std::size_t count) { std::memmove(to, from, count); }
