/*
 * Builds a synthetic library of song folders on disk for benchmarks, and lists its charts without
 * reading the disk. MakeSong derives every folder, file name, size and file content from the seed
 * and the song's index. LibraryCharts can therefore replay it with withBytes false and get the
 * same paths that EnsureLibrary wrote. EnsureLibrary writes the songs on several threads and
 * totals their files, charts, chart folders and bytes. It records these, with the version, song
 * count and seed, in a stamp file written last. A later run whose stamp matches keeps the library
 * and returns the recorded totals instead of rebuilding.
 */
#include "song_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_set>

namespace bench {

namespace {

// Raised whenever the library's bytes change, so that a library made before is made again.
constexpr int kLibraryVersion = 1;
// The stamp file inside the root. ReadStamp treats a library without a readable, matching stamp as
// absent, and EnsureLibrary writes the stamp only after every song is on disk.
constexpr const char* kStampName = ".bench-library";

// SplitMix64: a generator whose output is the same everywhere, unlike the standard
// distributions, so that a seed gives the same library on every machine.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // Each call advances the state by a fixed step and scrambles it with shifts and multiplies, so
    // the sequence depends only on the seed and on how many draws came before.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // A number from low to high, both included.
    std::size_t Between(std::size_t low, std::size_t high) {
        // Takes one draw modulo the width of the range: with low 2 and high 5 the width is 4, and
        // a draw of 11 gives 2 + 3 = 5.
        return low + static_cast<std::size_t>(Next() % (high - low + 1));
    }

    // True when a draw's remainder by 100 is below percent, so Percent(30) holds for remainders 0
    // to 29 and Percent(0) never holds.
    bool Percent(unsigned percent) { return Next() % 100 < percent; }

  private:
    std::uint64_t state_;
};

// Turns a seed and one or two indices into a new seed by running one step of Random on them.
// MakeSong uses (seed, index) for a song's layout and (seed, index, fileNumber) for each file's
// bytes, so draws from one stream never shift another.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) {
    return Random(seed * 0x100000001b3ULL ^ (a << 20) ^ b).Next();
}

// A title in the two encodings a song of the library uses: UTF-8 for its folder's name, code
// page 932 for its charts, as Japanese charts are written.
struct JapaneseText {
    const char* utf8;
    const char* cp932;
};

const JapaneseText kJapaneseTitles[] = {
    {"夜明けの唄", "\x96\xe9\x96\xbe\x82\xaf\x82\xcc\x89\x53"},
    {"ソング", "\x83\x5c\x83\x93\x83\x4f"},  // 0x5C as a trail byte, as in many real titles
    {"星屑ストリーム", "\x90\xaf\x8b\xfb\x83\x58\x83\x67\x83\x8a\x81\x5b\x83\x80"},
    {"紅蓮華", "\x8d\x67\x98\x40\x89\xd8"},
    {"表現", "\x95\x5c\x8c\xbb"},
};
const JapaneseText kJapaneseGenres[] = {
    {"東方アレンジ", "\x93\x8c\x95\xfb\x83\x41\x83\x8c\x83\x93\x83\x57"},
    {"電子音楽", "\x93\x64\x8e\x71\x89\xb9\x8a\x79"},
    {"ハードコア", "\x83\x6e\x81\x5b\x83\x68\x83\x52\x83\x41"},
};
const char* const kTitles[] = {"Starlight Stream", "Neon Rain",    "Crimson Gate",
                               "Aurora Drive",     "Glass Garden", "Echoes of Dawn",
                               "Velvet Storm",     "Silent Orbit", "Paper Moon",
                               "Midnight Circuit", "Cobalt Bloom", "Hollow Signal"};
const char* const kArtists[] = {"DJ Kite", "Lumen",  "Mirai Sound", "k-dot", "Sable",
                                "ORBITAL", "nanaco", "Vex/Ray",     "FLUX",  "Tamago P"};
const char* const kGenres[] = {"TRANCE",  "HARDCORE", "DRUM'N'BASS",   "J-POP",
                               "ARTCORE", "TECHNO",   "HAPPY HARDCORE"};
const char* const kDifficulties[] = {"NORMAL", "HYPER", "ANOTHER", "INSANE"};
const char* const kExtraDifficulties[] = {"LEGGENDARIA", "BLACK ANOTHER"};

// Uses exactly one draw, which keeps the layout stream's draw count fixed for every choice.
template <typename T, std::size_t N>
const T& Pick(Random& random, const T (&items)[N]) {
    return items[random.Next() % N];
}

// What a chart says about itself.
struct ChartHeader {
    std::string title;
    std::string artist;
    std::string genre;
    int level = 1;
};

// Two base-36 digits, as the #WAV lines and notes use them: for 37 it gives "11". Values above
// 1295 wrap, since the high digit is also taken modulo 36.
std::string Hex2(std::size_t value) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {kDigits[value / 36 % 36], kDigits[value % 36]};
}

// A BMS chart of about bytes bytes: the header first, then the sound definitions and the notes.
std::string BmsChart(const ChartHeader& header, std::size_t bytes, std::size_t sounds,
                     Random& random) {
    std::string text = "\r\n*---------------------- HEADER FIELD\r\n\r\n#PLAYER 1\r\n";
    text += "#GENRE " + header.genre + "\r\n#TITLE " + header.title + "\r\n#ARTIST " +
            header.artist + "\r\n#BPM " + std::to_string(random.Between(90, 220)) +
            "\r\n#PLAYLEVEL " + std::to_string(header.level) + "\r\n#RANK " +
            std::to_string(random.Between(0, 3)) + "\r\n#TOTAL " +
            std::to_string(random.Between(200, 600)) + "\r\n\r\n#STAGEFILE stagefile.bmp\r\n\r\n";
    // Defines up to sounds * 20 sound slots, stopping below 1296 because two base-36 digits hold
    // no more. Slot wav points at bgm_(wav % sounds + 1), so with 3 sounds slot 1 uses bgm_2 and
    // slot 3 uses bgm_1.
    for (std::size_t wav = 1; wav <= sounds * 20 && wav < 36 * 36; ++wav) {
        text += "#WAV" + Hex2(wav) + " bgm_" + std::to_string(wav % sounds + 1) + ".wav\r\n";
    }
    text += "\r\n*---------------------- MAIN DATA FIELD\r\n\r\n";
    static const char* const kChannels[] = {"01", "11", "12", "13", "14", "15", "18", "19"};
    // Adds note lines until the text reaches bytes, so the chart passes it by at most one line.
    // The measure number wraps at 1000 to stay three digits.
    for (std::size_t measure = 0; text.size() < bytes; ++measure) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "#%03zu%s:", measure % 1000, Pick(random, kChannels));
        std::string line = prefix;
        // Each line holds 4, 8, 16 or 32 slots. About 30 percent of them name a sound from 1 to
        // sounds * 20, and the rest are 00.
        const std::size_t slots = std::size_t{1} << random.Between(2, 5);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            line += random.Percent(30) ? Hex2(random.Between(1, sounds * 20)) : "00";
        }
        text += line + "\r\n";
    }
    return text;
}

// A bmson chart of about bytes bytes, its info first, as bmson editors write it.
std::string BmsonChart(const ChartHeader& header, const std::string& difficulty, std::size_t bytes,
                       std::size_t sounds, Random& random) {
    std::string text = "{\"version\":\"1.0.0\",\"info\":{\"title\":\"" + header.title +
                       "\",\"subtitle\":\"[" + difficulty + "]\",\"artist\":\"" + header.artist +
                       "\",\"genre\":\"" + header.genre +
                       "\",\"mode_hint\":\"beat-7k\",\"chart_name\":\"" + difficulty +
                       "\",\"level\":" + std::to_string(header.level) +
                       ",\"init_bpm\":150.0,\"judge_rank\":100,\"total\":100,"
                       "\"resolution\":240},\"lines\":[";
    // 64 bar lines, 960 ticks apart.
    for (int line = 0; line < 64; ++line) {
        text += (line == 0 ? "{\"y\":" : ",{\"y\":") + std::to_string(line * 960) + "}";
    }
    text += "],\"bpm_events\":[],\"stop_events\":[],\"sound_channels\":[";
    for (std::size_t sound = 1; sound <= sounds; ++sound) {
        text += (sound == 1 ? "{\"name\":\"bgm_" : ",{\"name\":\"bgm_") + std::to_string(sound) +
                ".wav\",\"notes\":[";
        // Splits the bytes still wanted evenly between this sound and those after it. With 30000
        // wanted, 10000 written and 4 sounds left, this sound's notes stop once the text passes
        // 15000. std::min keeps the subtraction from wrapping when the text is already longer than
        // bytes.
        const std::size_t share =
            text.size() + (bytes - std::min(bytes, text.size())) / (sounds - sound + 1);
        // Notes sit 60 ticks apart, each in one of lanes 0 to 8.
        for (std::size_t note = 0; text.size() < share; ++note) {
            text += (note == 0 ? "{\"x\":" : ",{\"x\":") + std::to_string(random.Between(0, 8)) +
                    ",\"y\":" + std::to_string(note * 60) + ",\"l\":0,\"c\":false}";
        }
        text += "]}";
    }
    text += "]}";
    return text;
}

// The bytes of a file that is no chart: a fixed head and filler.
std::string Placeholder(const std::string& head, std::size_t bytes, Random& random) {
    // Appends whole 8-byte draws after head, then cuts to bytes, so the result is exactly bytes
    // long even when head alone is longer.
    std::string text = head;
    while (text.size() < bytes) {
        const std::uint64_t value = random.Next();
        text.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    text.resize(bytes);
    return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // One write call. A failed open, a short write or a failing close ends the whole process with
    // status 1.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        close(file) != 0) {
        std::cerr << "bench: cannot write " << path << ": " << std::strerror(errno) << '\n';
        std::exit(1);
    }
}

// One line of label and value pairs, read back by ReadStamp in the same order.
std::string StampText(const LibraryShape& shape, const LibrarySize& size) {
    std::ostringstream text;
    text << "version " << kLibraryVersion << " songs " << shape.songs << " seed " << shape.seed
         << " files " << size.files << " charts " << size.charts << " chart-folders "
         << size.chartFolders << " bytes " << size.bytes << '\n';
    return text.str();
}

// The size a stamp records, when it stamps a library of this shape and version.
std::optional<LibrarySize> ReadStamp(const fs::path& root, const LibraryShape& shape) {
    // The labels are read only to step past them. A missing or short file fails the extraction and
    // gives nullopt, as does a stamp with another version, song count or seed.
    std::ifstream in(root / kStampName);
    std::string version, songs, seed, files, charts, chartFolders, bytes;
    LibrarySize size;
    int stampVersion = 0;
    std::size_t stampSongs = 0;
    std::uint64_t stampSeed = 0;
    if (!(in >> version >> stampVersion >> songs >> stampSongs >> seed >> stampSeed >> files >>
          size.files >> charts >> size.charts >> chartFolders >> size.chartFolders >> bytes >>
          size.bytes)) {
        return std::nullopt;
    }
    if (stampVersion != kLibraryVersion || stampSongs != shape.songs || stampSeed != shape.seed) {
        return std::nullopt;
    }
    return size;
}

}  // namespace

Song MakeSong(std::uint64_t seed, std::size_t index, bool withBytes) {
    // The layout draws from one stream and each file's bytes from a stream of its own, so that
    // the layout is the same whether the bytes are made or not.
    Random random(Mix(seed, index));
    Song song;
    // One draw from 0 to 99 picks the style: 0 to 4 make a bmson song, 5 to 9 a PMS song, and 10
    // to 69 a BMS song with Japanese names. 70 to 99 give a BMS song with English names, and bmson
    // and PMS songs use English names too.
    const unsigned style = static_cast<unsigned>(random.Between(0, 99));
    const bool bmson = style < 5;
    const bool pms = style >= 5 && style < 10;
    const bool japanese = style >= 10 && style < 70;
    const std::string number = std::to_string(index);
    ChartHeader header;
    header.artist = Pick(random, kArtists);
    std::string folderTitle;
    if (japanese) {
        const JapaneseText& title = Pick(random, kJapaneseTitles);
        const JapaneseText& genre = Pick(random, kJapaneseGenres);
        folderTitle = title.utf8;
        // The folder gets the UTF-8 form and the chart header the code page 932 form. Because the
        // index is in both, no two songs share a folder name.
        header.title = std::string(title.cp932) + " " + number;
        header.genre = genre.cp932;
    } else {
        folderTitle = Pick(random, kTitles);
        header.title = folderTitle + " " + number;
        header.genre = Pick(random, kGenres);
    }
    // For index 7, artist Vex/Ray and title Neon Rain this gives "[Vex/Ray] Neon Rain 7", which
    // becomes "[Vex_Ray] Neon Rain 7" below.
    song.folder = "[" + header.artist + "] " + folderTitle + " " + number;
    // A slash is no part of a folder's name.
    std::replace(song.folder.begin(), song.folder.end(), '/', '_');

    const char* extension = bmson ? ".bmson" : pms ? ".pms" : nullptr;
    if (extension == nullptr) {
        const unsigned which = static_cast<unsigned>(random.Between(0, 9));
        // 0 to 5 give .bme, 6 to 8 give .bms, and 9 gives .bml.
        extension = which < 6 ? ".bme" : which < 9 ? ".bms" : ".bml";
    }
    const std::size_t sounds = random.Between(3, 8);
    // At most 4 charts, matching the four entries of kDifficulties that the loop below indexes by
    // chart number.
    const std::size_t charts = random.Between(2, 4);
    const bool subfolder = random.Percent(15);
    std::size_t fileNumber = 0;
    // Each chart draws its size from the layout stream and bumps fileNumber in both branches. The
    // layout and the content seeds therefore line up whether or not bytes are made.
    const auto addChart = [&](const std::string& name, const char* difficulty, int level) {
        SongFile file;
        file.name = name;
        file.chart = true;
        const std::size_t bytes = random.Between(20 * 1024, 60 * 1024);
        if (withBytes) {
            Random content(Mix(seed, index, ++fileNumber));
            ChartHeader chart = header;
            chart.level = level;
            if (bmson) {
                file.bytes = BmsonChart(chart, difficulty, bytes, sounds, content);
            } else {
                // BMS charts carry the difficulty in the title; bmson charts carry it in their own
                // fields.
                chart.title += std::string(" [") + difficulty + "]";
                file.bytes = BmsChart(chart, bytes, sounds, content);
            }
        } else {
            ++fileNumber;
        }
        song.files.push_back(std::move(file));
    };
    // Levels start at 1 to 5 and rise by 1 to 3 per chart, for example 2, 4, 5.
    int level = static_cast<int>(random.Between(1, 5));
    for (std::size_t chart = 0; chart < charts; ++chart) {
        const char* difficulty = kDifficulties[chart];
        // Names run _7a, _7b and on, with the song's extension, such as _7c.bme for the third
        // chart.
        addChart(std::string("_7") + static_cast<char>('a' + chart) + extension, difficulty, level);
        level += static_cast<int>(random.Between(1, 3));
    }
    // Charts in the sabun subfolder continue from the level after the last main chart. At most 2
    // are made, matching kExtraDifficulties.
    if (subfolder) {
        const std::size_t extra = random.Between(1, 2);
        for (std::size_t chart = 0; chart < extra; ++chart) {
            addChart("sabun/_7x" + std::to_string(chart) + extension, kExtraDifficulties[chart],
                     level + static_cast<int>(chart));
        }
    }
    const auto addPlaceholder = [&](const std::string& name, const std::string& head,
                                    std::size_t low, std::size_t high) {
        SongFile file;
        file.name = name;
        const std::size_t bytes = random.Between(low, high);
        if (withBytes) {
            Random content(Mix(seed, index, ++fileNumber));
            file.bytes = Placeholder(head, bytes, content);
        } else {
            ++fileNumber;
        }
        song.files.push_back(std::move(file));
    };
    // Each sound is an Ogg about 40 percent of the time and a WAV otherwise, 1 to 8 KiB, and
    // starts with its format's header bytes.
    for (std::size_t sound = 1; sound <= sounds; ++sound) {
        const bool ogg = random.Percent(40);
        addPlaceholder("bgm_" + std::to_string(sound) + (ogg ? ".ogg" : ".wav"),
                       ogg ? "OggS" : "RIFF", 1024, 8 * 1024);
    }
    if (random.Percent(40)) {
        addPlaceholder("stagefile.bmp", "BM", 2 * 1024, 10 * 1024);
    }
    if (random.Percent(50)) {
        addPlaceholder("readme.txt", "Thank you for playing.\r\n", 200, 2000);
    }
    return song;
}

// The folder name carries the song count and the seed, so libraries of different shapes sit side
// by side under dir.
fs::path LibraryRoot(const fs::path& dir, const LibraryShape& shape) {
    return dir / ("bfr-bench-library-" + std::to_string(shape.songs) + "-seed" +
                  std::to_string(shape.seed));
}

LibrarySize EnsureLibrary(const fs::path& root, const LibraryShape& shape) {
    if (const std::optional<LibrarySize> made = ReadStamp(root, shape)) {
        std::cerr << "library: " << root.string() << " (made by an earlier run, kept)\n";
        return *made;
    }
    std::cerr << "library: making " << shape.songs << " song folders in " << root.string()
              << " (seed " << shape.seed << "); it is kept for later runs\n";
    std::error_code error;
    // Removes any partial or stale library first. The error_code overload keeps a missing root
    // from throwing.
    fs::remove_all(root, error);
    fs::create_directories(root);

    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    LibrarySize size;
    const auto make = [&] {
        LibrarySize mine;
        // Workers claim song indices one at a time from the shared atomic counter, so each song is
        // made exactly once whatever the thread count. Each worker keeps its own totals and adds
        // them under the mutex once, at the end.
        for (std::size_t index = next++; index < shape.songs; index = next++) {
            const Song song = MakeSong(shape.seed, index, true);
            const fs::path folder = root / song.folder;
            fs::create_directories(folder);
            // A song with sabun charts counts two chart folders: its own folder and sabun.
            std::unordered_set<std::string> chartFolders;
            for (const SongFile& file : song.files) {
                const fs::path path = folder / file.name;
                if (file.name.find('/') != std::string::npos) {
                    fs::create_directories(path.parent_path());
                }
                WriteFile(path, file.bytes);
                ++mine.files;
                mine.bytes += file.bytes.size();
                if (file.chart) {
                    ++mine.charts;
                    chartFolders.insert(path.parent_path().string());
                }
            }
            mine.chartFolders += chartFolders.size();
            // Progress every 2000 songs, locked so lines from different workers don't interleave.
            if ((index + 1) % 2000 == 0) {
                const std::lock_guard<std::mutex> lock(mutex);
                std::cerr << "library: " << index + 1 << " of " << shape.songs << "\n";
            }
        }
        const std::lock_guard<std::mutex> lock(mutex);
        size.files += mine.files;
        size.charts += mine.charts;
        size.chartFolders += mine.chartFolders;
        size.bytes += mine.bytes;
    };
    // At least two workers, even when hardware_concurrency reports 0.
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back(make);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // On the disk before the stamp says the library is whole.
    sync();
    WriteFile(root / kStampName, StampText(shape, size));
    // Makes the stamp itself durable before the totals are returned.
    sync();
    return size;
}

// Replays MakeSong without bytes for the first songs songs, capped at the library's count, so
// nothing is read from disk. Sorting by native bytes keeps each folder's charts together, with the
// sabun ones after the folder's own, since '_' sorts before 's'.
std::vector<fs::path> LibraryCharts(const fs::path& root, const LibraryShape& shape,
                                    std::size_t songs) {
    std::vector<fs::path> charts;
    for (std::size_t index = 0; index < std::min(songs, shape.songs); ++index) {
        const Song song = MakeSong(shape.seed, index, false);
        for (const SongFile& file : song.files) {
            if (file.chart) {
                charts.push_back(root / song.folder / file.name);
            }
        }
    }
    std::sort(charts.begin(), charts.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return charts;
}

// Keeps the first chart met for each distinct parent folder, in input order. A song with sabun
// charts adds two entries: one for its folder and one for sabun.
std::vector<fs::path> FirstChartOfEachFolder(const std::vector<fs::path>& charts) {
    std::vector<fs::path> first;
    std::unordered_set<std::string> folders;
    for (const fs::path& chart : charts) {
        if (folders.insert(chart.parent_path().native()).second) {
            first.push_back(chart);
        }
    }
    return first;
}

}  // namespace bench
