#pragma once
// A volume's timeline in one of its formats: the one place that picks the
// writer. Two walks over $MFT: the first keeps names and parents (for the
// paths of deleted entries), the second decodes each record and writes its
// rows, in record order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ntfs/Volume.h"
#include "scanner/ByteSink.h"
#include "timeline/Row.h"
#include "timeline/RowBuilder.h"

namespace lorvane::timeline {

enum class Format { kBodyfile, kCsv, kJsonl };

struct TimelineOptions {
  Format format = Format::kBodyfile;
  std::string mountPoint = "/";  // body file: what each name starts with
  char16_t letter = u'D';        // CSV and JSON Lines: the drive the paths start with
};

std::unique_ptr<RowWriter> MakeWriter(const TimelineOptions& options, ByteSink& sink);

RowStats WriteTimeline(const ntfs::Volume& volume, const TimelineOptions& options, ByteSink& sink,
                       const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

}  // namespace lorvane::timeline
