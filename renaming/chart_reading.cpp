#include "renaming/chart_reading.h"

#include "host/chart_text.h"
#include "host/native_path.h"
#include "naming/bmson.h"
#include "naming/folder_name.h"
#include "renaming/batch_rename.h"

namespace renaming {

namespace {

// True when the chart's file name ends in ".bmson", in any letter case.
bool IsBmson(const std::filesystem::path& chart) {
    static constexpr std::string_view kSuffix = ".bmson";
    const auto& name = chart.native();
    if (name.size() < kSuffix.size()) {
        return false;
    }
    const std::size_t start = name.size() - kSuffix.size();
    for (std::size_t i = 0; i < kSuffix.size(); ++i) {
        auto c = name[start + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<decltype(c)>(c - 'A' + 'a');
        }
        if (c != static_cast<decltype(c)>(kSuffix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

naming::TBmsScan ReadChart(host::FileSystem& fileSystem, const std::filesystem::path& chart,
                           naming::ChartEncoding encoding) {
    const auto source = fileSystem.OpenChart(chart);
    // A bmson chart is JSON, which is UTF-8 whatever encoding was asked for.
    if (IsBmson(chart)) {
        return naming::ScanBmson(*source);
    }
    return naming::ScanBmsHeader(*source, encoding);
}

namespace {

// Where the system cuts trailing dots and blanks off a name (Windows), the name is cut here
// first, so that what is reported, and what a second run compares, is what is on disk.
std::string AsStored(std::string name) {
    if (host::TrimsTrailingDotsAndBlanks()) {
        name.resize(host::WithoutTrailingDotsAndBlanks(name).size());
    }
    return name;
}

}  // namespace

host::GuardedName GuardChartName(const naming::TBmsScan& chart, const NameTemplate& nameTemplate) {
    if (chart.encoding == naming::ChartEncoding::Cp932) {
        return host::GuardFolderName(
            AsStored(naming::ComposeFolderName(chart.header, nameTemplate.cp932)));
    }
    naming::TBmsHeader text = chart.header;
    for (std::string* value : {&text.Artist, &text.Genre, &text.Title, &text.Level}) {
        *value = host::ChartTextToUtf8(*value, chart.encoding);
    }
    return host::GuardUnicodeFolderName(
        AsStored(naming::ComposeFolderName(text, nameTemplate.utf8, naming::NameForm::Unicode)));
}

}  // namespace renaming
