#pragma once

// The custom format's template, asked for once the output exists
// (custom/template_source.h); only the custom writer reads it.
class TemplateSource;
class Diagnostics;

// What a writer gets besides the conversion, the same for every format.
struct WriterSettings {
  // Frames per second; not read by the formats that copy the frame numbers.
  double frame_rate = 0.0;
  // Asked only by a format that needs a template; may be null for the others.
  TemplateSource* template_source = nullptr;
  // Where warnings about the input go (platform/diagnostics.h); null: nowhere.
  Diagnostics* diagnostics = nullptr;
};
