// libFuzzer target: any bytes given to the SVG importer end in a document or an io::Error,
// never in a crash, a hang or a sanitizer report; a document it returns exports again; and
// reading the text in pieces changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/io.h"

namespace {

// The document exported, or the error, and the warnings.
std::string read(std::string_view text, std::size_t pieceBytes) {
    kelvo::io::ImportLimits limits;
    limits.pieceBytes = pieceBytes;
    std::vector<std::string> warnings;
    std::string outcome;
    try {
        auto document = kelvo::io::importSvg(text, &warnings, "fuzz.svg", limits);
        outcome = kelvo::io::exportSvg(*document);
        kelvo::io::exportJson(*document);
    } catch (const kelvo::io::Error& error) {
        outcome = std::string("error: ") + error.what();
    }
    for (const std::string& warning : warnings) outcome += "\n" + warning;
    return outcome;
}

}  // namespace

// Read whole and in pieces of a few bytes, the same text gives the same outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string whole = read(text, std::size_t{1} << 40);
    if (read(text, 8) != whole) std::abort();
    return 0;
}
