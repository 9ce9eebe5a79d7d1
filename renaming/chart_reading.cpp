#include "renaming/chart_reading.h"

#include "host/chart_text.h"
#include "naming/folder_name.h"
#include "renaming/batch_rename.h"

namespace renaming {

naming::TBmsScan ReadChart(host::FileSystem& fileSystem, const std::filesystem::path& chart,
                           naming::ChartEncoding encoding) {
    const auto source = fileSystem.OpenChart(chart);
    return naming::ScanBmsHeader(*source, encoding);
}

host::GuardedName GuardChartName(const naming::TBmsScan& chart, const NameTemplate& nameTemplate) {
    if (chart.encoding == naming::ChartEncoding::Cp932) {
        return host::GuardFolderName(naming::ComposeFolderName(chart.header, nameTemplate.cp932));
    }
    naming::TBmsHeader text = chart.header;
    for (std::string* value : {&text.Artist, &text.Genre, &text.Title, &text.Level}) {
        *value = host::ChartTextToUtf8(*value, chart.encoding);
    }
    return host::GuardUnicodeFolderName(
        naming::ComposeFolderName(text, nameTemplate.utf8, naming::NameForm::Unicode));
}

}  // namespace renaming
