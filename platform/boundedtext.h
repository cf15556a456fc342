// BoundedText<N>: a text of at most N characters (code page 437 bytes) in a
// fixed array, never on the heap. Storing more keeps the first N characters.
// Positions count from 1; comparisons and searches are case-sensitive.
#pragma once

#include <cstring>
#include <string_view>

// Joining texts never gives more than this many characters.
inline constexpr int kJoinLimit = 255;

template <int N>
struct BoundedText {
    static_assert(N > 0 && N <= kJoinLimit);
    static constexpr int capacity = N;

    char chars[N] = {};  // only the first `length` are meaningful
    int length = 0;

    BoundedText() = default;
    BoundedText(std::string_view text) { assign(text); }  // NOLINT: cut on store
    BoundedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    template <int M>
    BoundedText& operator=(const BoundedText<M>& other) {
        assign(other.view());
        return *this;
    }

    void assign(std::string_view text) {
        length = text.size() < static_cast<size_t>(N) ? static_cast<int>(text.size()) : N;
        if (length > 0) std::memcpy(chars, text.data(), static_cast<size_t>(length));
    }
    // Appending to a full text leaves it unchanged.
    void append(char c) {
        if (length < N) chars[length++] = c;
    }
    void append(std::string_view text) {
        for (char c : text) append(c);
    }
    void clear() { length = 0; }

    std::string_view view() const { return {chars, static_cast<size_t>(length)}; }
    operator std::string_view() const { return view(); }  // NOLINT: texts read as views
    bool empty() const { return length == 0; }

    // The character at 1-based position i; 0 outside the text.
    char at(int i) const { return (i >= 1 && i <= length) ? chars[i - 1] : '\0'; }
};

template <int N, int M>
bool operator==(const BoundedText<N>& a, const BoundedText<M>& b) {
    return a.view() == b.view();
}
template <int N>
bool operator==(const BoundedText<N>& a, std::string_view b) {
    return a.view() == b;
}

// At most `count` characters of `text` from 1-based position `index` on. An
// index below 1 counts as 1, a negative count as 0, an index past the end
// gives an empty text.
inline std::string_view copyText(std::string_view text, int index, int count) {
    if (index < 1) index = 1;
    if (count < 0) count = 0;
    if (static_cast<size_t>(index) > text.size()) return {};
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// The 1-based position of the first occurrence of `pattern` in `text`; 0 when
// it is absent, empty or longer than the text. The text first, as in
// containsText.
inline int findText(std::string_view text, std::string_view pattern) {
    if (pattern.empty() || pattern.size() > text.size()) return 0;
    size_t at = text.find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// A line contains a text when findText finds it: an empty text is in no line.
inline bool containsText(std::string_view text, std::string_view pattern) {
    return findText(text, pattern) > 0;
}

// Joins two texts, cut to kJoinLimit and then to the capacity of the result.
template <int N>
BoundedText<N> joinText(std::string_view a, std::string_view b) {
    BoundedText<N> out(a);
    size_t room = a.size() < kJoinLimit ? kJoinLimit - a.size() : 0;
    out.append(b.substr(0, room));
    return out;
}

// `text` as a C string (an argument list's word), cut to `size` - 1 characters.
inline void copyArgument(std::string_view text, char* out, int size) {
    size_t length = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}
