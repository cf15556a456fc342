// A text without the blanks around it: pure, over views, no copy.
#pragma once

#include <string_view>

// `text` without the leading characters that are among `blanks`.
inline std::string_view trimmedFront(std::string_view text, std::string_view blanks = " ") {
    size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// `text` without the trailing characters that are among `blanks`.
inline std::string_view trimmedBack(std::string_view text, std::string_view blanks = " ") {
    size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// `text` without the blanks at either end; empty when it holds nothing else.
inline std::string_view trimmed(std::string_view text, std::string_view blanks = " ") {
    return trimmedBack(trimmedFront(text, blanks), blanks);
}

// A line of a file that may come from elsewhere: blanks and tabs off both
// ends, and the CR of a CR LF line end.
inline std::string_view trimmedLine(std::string_view text) {
    return trimmedBack(trimmedFront(text, " \t"), " \t\r");
}
