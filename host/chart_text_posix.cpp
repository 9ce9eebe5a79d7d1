// Chart text conversions on POSIX hosts, through iconv.
#include "host/chart_text_internal.h"
#include "host/iconv_text.h"

namespace host::detail {

namespace {

// "CP949" is Microsoft's unified hangul code (EUC-KR and its extension); some iconv builds only
// know it as "UHC".
IconvConverter& FromCp949() {
    thread_local IconvConverter converter({"CP949", "UHC"}, IconvConverter::Direction::ToUtf8);
    return converter;
}

}  // namespace

std::optional<std::string> DecodeCp949(std::string_view cp949) {
    return DecodeToUtf8(FromCp949(), cp949);
}

}  // namespace host::detail
