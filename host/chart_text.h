// A chart's header texts as UTF-8, for the folder names of charts that are not code page 932.
#pragma once

#include <string>
#include <string_view>

#include "naming/chart_encoding.h"

namespace host {

// text, in the chart's encoding, as UTF-8: UTF-8 text as it is, code page 949 and code page 932
// text converted. A byte that starts no character of the encoding becomes one 0xFF byte, which
// no UTF-8 text holds: a name made from it stays no valid text, and the name guard refuses it as
// such (after the checks that come before that one), as it refuses broken code page 932 names.
// Throws std::runtime_error when the system has no converter for the encoding.
std::string ChartTextToUtf8(std::string_view text, naming::ChartEncoding encoding);

}  // namespace host
