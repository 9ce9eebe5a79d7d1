#include "renaming/chart_reading.h"

namespace renaming {

naming::TBmsScan ReadChart(host::FileSystem& fileSystem, const std::filesystem::path& chart) {
    const auto source = fileSystem.OpenChart(chart);
    return naming::ScanBmsHeader(*source);
}

}  // namespace renaming
