// SPDX-License-Identifier: GPL-3.0-or-later
// velmarin_makebook [--scale N] <output path>
// Writes the sample book; with --scale N, the same book N times over, for
// the benchmarks.

#include "bookfile.h"
#include "samplebook.h"

#include <charconv>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Checks the whole command line before any work starts, then passes the sample book, the path and
// the number of copies to writeBookFile. Bad arguments come back from the parser as an empty
// optional, while failures in building or writing the book arrive as exceptions.
struct Options {
    int copies = 1;
    // A view into argv, which lasts as long as the program.
    std::string_view output;
};

std::optional<int> positiveNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the end check,
    // "0" by the range check and an oversized number by the error code.
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

std::optional<Options> parseCommandLine(const std::vector<std::string_view>& arguments)
{
    Options options;
    std::size_t next = 0;
    if (next < arguments.size() && arguments[next] == "--scale") {
        if (next + 1 >= arguments.size())
            return std::nullopt;
        const std::optional<int> copies = positiveNumber(arguments[next + 1]);
        if (!copies)
            return std::nullopt;
        options.copies = *copies;
        next += 2;
    }
    // Exactly one argument must remain, which also makes arguments[next] valid for the later
    // tests.
    if (next + 1 != arguments.size() || arguments[next].empty() || arguments[next][0] == '-')
        return std::nullopt;
    options.output = arguments[next];
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options =
        parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "usage: velmarin_makebook [--scale N] <output path>\n"
                     "  N: how many times the book is repeated, 1 or more\n";
        return 2;
    }
    try {
        makebook::writeBookFile(options->output, makebook::sampleBook(), options->copies);
    } catch (const std::exception& error) {
        std::cerr << "velmarin_makebook: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
