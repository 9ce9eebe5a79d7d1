/*
 * Reads a chart's header through the file system and makes a folder name from it. ReadChart opens
 * the chart and hands it to ScanChart, which wraps the bytes in a StoppableSource when a StopCheck
 * is given, so that each block read asks stop first and throws ReadStopped. ReadSong reads every
 * chart file of the listed chart's folder that way, reuses the scan already made for the listed
 * chart, and merges their values into one song header. GuardChartName composes the name in the
 * chart's code page 932 or UTF-8 form and puts it through the name guard.
 */
#include "renaming/chart_reading.h"

#include <algorithm>
#include <optional>

#include "host/chart_files.h"
#include "host/chart_text.h"
#include "host/cp932.h"
#include "host/native_path.h"
#include "naming/bmson.h"
#include "naming/folder_name.h"
#include "naming/song.h"
#include "renaming/batch_rename.h"

namespace renaming {

namespace {

// A chart's bytes that ask stop before each block they hand over.
class StoppableSource final : public naming::ByteSource {
  public:
    StoppableSource(naming::ByteSource& source, const StopCheck& stop)
        : source_(source), stop_(stop) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        if (stop_()) {
            throw ReadStopped();
        }
        return source_.Read(buffer, size);
    }

  private:
    naming::ByteSource& source_;
    // Held by reference: the StopCheck must outlive this source, which lives only within the
    // ScanChart call that receives it.
    const StopCheck& stop_;
};

}  // namespace

naming::TBmsScan ReadChart(host::FileSystem& fileSystem, const std::filesystem::path& chart,
                           naming::ChartEncoding encoding, const StopCheck& stop) {
    // An empty StopCheck asks nothing; checking before the open means a stopped walk does not even
    // open the file.
    if (stop && stop()) {
        throw ReadStopped();
    }
    const auto opened = fileSystem.OpenChart(chart);
    return ScanChart(*opened, chart, encoding, stop);
}

naming::TBmsScan ScanChart(naming::ByteSource& source, const std::filesystem::path& chart,
                           naming::ChartEncoding encoding, const StopCheck& stop) {
    // Kept in an optional so that without a stop the bytes are read straight from source, with no
    // check per block.
    std::optional<StoppableSource> stoppable;
    naming::ByteSource* read = &source;
    if (stop) {
        read = &stoppable.emplace(source, stop);
    }
    // A bmson chart is JSON, which is UTF-8 whatever encoding was asked for.
    if (host::IsBmsonFile(chart)) {
        return naming::ScanBmson(*read);
    }
    return naming::ScanBmsHeader(*read, encoding);
}

naming::TBmsScan ReadSong(host::FileSystem& fileSystem, const std::filesystem::path& path,
                          const naming::TBmsScan& chart, naming::ChartEncoding encoding,
                          const StopCheck& stop) {
    const std::filesystem::path folder(host::ChartFolderOf(path.native()));
    std::error_code unreadable;
    std::vector<std::filesystem::path> files =
        fileSystem.ChartFiles(folder, host::ChartDepth::Folder, unreadable);
    // The listed chart counts whatever its name, and even when its folder cannot be listed.
    if (std::find(files.begin(), files.end(), path) == files.end()) {
        // upper_bound places the listed chart after any equal text in native text order, so a list
        // sorted that way stays sorted.
        files.insert(
            std::upper_bound(files.begin(), files.end(), path,
                             [](const std::filesystem::path& a, const std::filesystem::path& b) {
                                 return a.native() < b.native();
                             }),
            path);
    }
    std::vector<naming::SongChart> charts;
    charts.reserve(files.size());
    for (const std::filesystem::path& file : files) {
        naming::TBmsScan scan;
        if (file == path) {
            // The listed chart is not read a second time: the scan passed in is used.
            scan = chart;
        } else {
            try {
                scan = ReadChart(fileSystem, file, encoding, stop);
            } catch (const naming::ReadFailure&) {
                continue;
            }
        }
        // A chart without any header keyword is left out as well, so it cannot blank the shared
        // values.
        if (!scan.hasKeyword) {
            continue;
        }
        // Charts of one song may differ in encoding: they are compared as text.
        const auto text = [&scan](std::string_view value) {
            return host::ChartTextToUtf8(value, scan.encoding);
        };
        charts.push_back({text(scan.header.Artist), text(scan.header.Genre),
                          text(naming::TitleWithoutSubtitle(scan)), text(scan.header.Level),
                          scan.encoding == naming::ChartEncoding::Cp932});
    }
    const naming::SongValues values = naming::MakeSongValues(charts);
    naming::TBmsScan song;
    song.hasKeyword = true;
    // bytesRead is the listed chart's own count, not a sum over the folder.
    song.bytesRead = chart.bytesRead;
    song.header = values.header;
    song.encoding = naming::ChartEncoding::Utf8;
    // For example, three charts all in code page 932 give a code page 932 song; one UTF-8 chart
    // among them keeps the song in UTF-8.
    if (values.allCp932) {
        for (std::string* value :
             {&song.header.Artist, &song.header.Genre, &song.header.Title, &song.header.Level}) {
            *value = host::Utf8ToCp932(*value);
        }
        song.encoding = naming::ChartEncoding::Cp932;
    }
    return song;
}

host::GuardedName GuardChartName(const naming::TBmsScan& chart, const NameTemplate& nameTemplate,
                                 const host::NameRules& rules) {
    if (chart.encoding == naming::ChartEncoding::Cp932) {
        // A code page 932 chart keeps its bytes as they are, named through the template's code
        // page 932 form with no conversion.
        return host::GuardFolderName(naming::ComposeFolderName(chart.header, nameTemplate.cp932),
                                     rules);
    }
    // A copy, so the caller's scan keeps the values as read in their own encoding.
    naming::TBmsHeader text = chart.header;
    for (std::string* value : {&text.Artist, &text.Genre, &text.Title, &text.Level}) {
        *value = host::ChartTextToUtf8(*value, chart.encoding);
    }
    return host::GuardUnicodeFolderName(
        naming::ComposeFolderName(text, nameTemplate.utf8, naming::NameForm::Unicode), rules);
}

}  // namespace renaming
