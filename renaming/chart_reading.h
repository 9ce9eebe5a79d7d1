// Reading a chart's header through the file system seam: the one path by which the batch, its
// preview and the dry run learn what a chart says.
#pragma once

#include <filesystem>

#include "host/file_system.h"
#include "naming/bms_header.h"

namespace renaming {

// The header of the chart at path, read through fileSystem. Throws naming::ReadFailure, with
// the reason, when the chart cannot be opened or read.
naming::TBmsScan ReadChart(host::FileSystem& fileSystem, const std::filesystem::path& chart);

}  // namespace renaming
