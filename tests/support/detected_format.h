#pragma once

#include <string>

// The name of the format that detection finds for bytes as a file's whole
// content, or "none".
std::string DetectedFormatName(const std::string& bytes);
