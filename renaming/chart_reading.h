// Reading a chart's header through the file system seam: the one path by which the batch, its
// preview and the dry run learn what a chart says, and the name they make of it.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "host/file_system.h"
#include "host/name_guard.h"
#include "naming/bms_header.h"
#include "naming/chart_encoding.h"

namespace renaming {

struct NameTemplate;

// Asked before each block of a chart is read: true stops the read. It may be asked from any
// thread that reads a chart, so it only looks at what is safe to share (a flag, a signal caught).
using StopCheck = std::function<bool()>;

// A chart's read stopped because its StopCheck asked: the entry it was for is not done. It is no
// naming::ReadFailure, so that no one takes it for a chart that cannot be read.
class ReadStopped : public std::runtime_error {
  public:
    ReadStopped() : std::runtime_error("stopped") {}
};

// The header of the chart at path, read through fileSystem, with the encoding its values are
// in. A chart whose name ends in ".bmson" (any case) is read as bmson, always UTF-8; any other
// as a BMS chart in encoding, or with Auto in the one guessed from the chart. Throws
// naming::ReadFailure, with the reason, when the chart cannot be opened or read (for bmson also
// when it is no valid JSON or has no "info" object), and ReadStopped when stop asks before a
// block, so that even a chart of many gigabytes stops at once.
naming::TBmsScan ReadChart(host::FileSystem& fileSystem, const std::filesystem::path& chart,
                           naming::ChartEncoding encoding = naming::ChartEncoding::Auto,
                           const StopCheck& stop = {});

// The header of the chart at path from source, opened already: read as ReadChart reads it.
naming::TBmsScan ScanChart(naming::ByteSource& source, const std::filesystem::path& chart,
                           naming::ChartEncoding encoding, const StopCheck& stop = {});

// The song that chart (at path, already read) belongs to: the values every chart file of its
// folder shares (naming::MakeSongValues), read through fileSystem, charts that cannot be read or
// hold no header left out. In code page 932 when every chart is, else in UTF-8. Throws
// ReadStopped as ReadChart does.
naming::TBmsScan ReadSong(host::FileSystem& fileSystem, const std::filesystem::path& path,
                          const naming::TBmsScan& chart, naming::ChartEncoding encoding,
                          const StopCheck& stop = {});

// The folder name made of a chart's header, put through the name guard with the rules of the
// folder's file system: a code page 932 chart is named through the template's code page 932
// form, as always; a chart in any other encoding is named in Unicode through its UTF-8 form, its
// values converted to UTF-8 first.
host::GuardedName GuardChartName(const naming::TBmsScan& chart, const NameTemplate& nameTemplate,
                                 const host::NameRules& rules);

}  // namespace renaming
