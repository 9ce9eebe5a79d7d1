// Bmson charts for the benches, made as they are read: a ByteSource that writes the next bytes
// on demand, so that a chart of a gigabyte never sits in memory nor on disk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "naming/byte_source.h"

namespace bench_bmson {

// An "info" object as writers lay it out (without its key).
inline const char* const kInfoObject =
    R"({"artist": "nanashi", "back_image": "back.png", "banner_image": "banner.jpg",)"
    R"( "chart_name": "", "genre": "TRANCE", "init_bpm": 108, "judge_rank": 100,)"
    R"( "level": 5, "mode_hint": "beat-7k", "resolution": 240, "subartists": [],)"
    R"( "subtitle": "", "title": "hoshizora", "total": 100})";

// Bytes made piece by piece: Next() appends the following piece to a string, or returns false
// once the bytes are all made.
class GeneratedSource : public naming::ByteSource {
  public:
    std::size_t Read(char* buffer, std::size_t size) override {
        while (next_ == pending_.size()) {
            pending_.clear();
            next_ = 0;
            if (!Next(pending_)) {
                return 0;
            }
        }
        const std::size_t count = std::min(size, pending_.size() - next_);
        std::memcpy(buffer, pending_.data() + next_, count);
        next_ += count;
        return count;
    }

  protected:
    virtual bool Next(std::string& piece) = 0;

  private:
    std::string pending_;
    std::size_t next_ = 0;
};

// head, then copies of chunk until at least bodyBytes bytes were made (whole chunks only, so an
// escape or a character in the chunk is never split), then tail.
class RepeatSource final : public GeneratedSource {
  public:
    RepeatSource(std::string head, std::string chunk, std::uint64_t bodyBytes, std::string tail)
        : head_(std::move(head)), tail_(std::move(tail)), bodyLeft_(bodyBytes) {
        // Copies of the chunk in 64 KiB pieces, so a read costs one copy, not one per chunk.
        while (block_.size() < 64 * 1024) {
            block_ += chunk;
        }
        chunkBytes_ = chunk.size();
    }

  protected:
    bool Next(std::string& piece) override {
        if (stage_ == 0) {
            stage_ = 1;
            piece = head_;
            return true;
        }
        if (stage_ == 1 && bodyLeft_ > 0) {
            std::size_t count = block_.size();
            if (bodyLeft_ < count) {
                // Whole chunks covering what is left.
                count = static_cast<std::size_t>((bodyLeft_ + chunkBytes_ - 1) / chunkBytes_ *
                                                 chunkBytes_);
            }
            piece.assign(block_, 0, count);
            bodyLeft_ -= std::min<std::uint64_t>(bodyLeft_, count);
            return true;
        }
        if (stage_ == 1) {
            stage_ = 2;
            piece = tail_;
            return !piece.empty();
        }
        return false;
    }

  private:
    std::string head_, tail_, block_;
    std::size_t chunkBytes_ = 1;
    std::uint64_t bodyLeft_;
    int stage_ = 0;
};

// A bmson chart of about size bytes: events, then info when first, then sound channels full of
// notes, then info when last.
class ChartSource final : public GeneratedSource {
  public:
    ChartSource(std::uint64_t size, bool infoFirst) : size_(size), infoFirst_(infoFirst) {}

  protected:
    bool Next(std::string& piece) override {
        if (stage_ == 0) {
            stage_ = 1;
            piece = R"({"bga": {"bga_events": [], "bga_header": [], "layer_events": [],)"
                    R"( "poor_events": []}, "bpm_events": [], )";
            if (infoFirst_) {
                piece += "\"info\": " + std::string(kInfoObject) + ", ";
            }
            piece += R"("lines": [{"k": 0, "y": 0}], "sound_channels": [)";
        } else if (stage_ == 1 && written_ < size_) {
            piece = "{\"name\": \"sound" + std::to_string(channel_++) + ".wav\", \"notes\": [";
            for (int note = 0; note < 2000; ++note) {
                piece += "{\"c\": false, \"l\": 0, \"x\": " + std::to_string(1 + random_() % 8) +
                         ", \"y\": " + std::to_string(random_() % 200000) + "}";
                piece += note + 1 < 2000 ? ", " : "";
            }
            piece += "]}, ";
        } else if (stage_ == 1) {
            stage_ = 2;
            piece = R"({"name": "last.wav", "notes": []}])";
            piece += infoFirst_ ? std::string() : ", \"info\": " + std::string(kInfoObject);
            piece += ", \"version\": \"1.0.0\"}\n";
        } else {
            return false;
        }
        written_ += piece.size();
        return true;
    }

  private:
    std::uint64_t size_;
    bool infoFirst_;
    std::uint64_t written_ = 0;
    std::mt19937 random_{1};
    int channel_ = 0;
    int stage_ = 0;
};

}  // namespace bench_bmson
