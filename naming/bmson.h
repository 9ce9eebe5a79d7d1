// The header values of a bmson chart: JSON in UTF-8, whose "info" object says what the chart is.
#pragma once

#include "naming/bms_header.h"

namespace naming {

class ByteSource;

// Reads the "info" object of the bmson chart that source reads and no byte past it: artist
// (info.artist), genre (info.genre), title (info.title, then a blank and info.subtitle when
// that is not empty), level (info.level as an integer, drawn as stars; "------" and no stars
// when it is absent or no integer from -2^31+1 to 2^31-1). Each value is cut at kMaxValueBytes on a
// whole character. hasKeyword tells whether info held any of artist, genre, title and level;
// subtitleBytes how many bytes of the title the subtitle and its blank take; encoding is UTF-8.
// Throws ReadFailure when source does, when the bytes are no valid JSON up to the end of info,
// when the top-level object has no "info" object, or when more than 256 arrays and objects are
// open at once before info ends. The memory it takes is bounded whatever the chart holds: the
// values before, around and inside info are checked, not kept, beyond what the cut at
// kMaxValueBytes needs.
TBmsScan ScanBmson(ByteSource& source);

}  // namespace naming
