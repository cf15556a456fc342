// The command-line conventions every tool keeps: GNU long options (also as
// --opt=value, and "--" before operands that begin with a dash), --help and
// --version on standard output with status 0, and a usage error as one line
// on standard error with status 2.
#pragma once

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef NAVMENU_VERSION
#define NAVMENU_VERSION "unknown"
#endif

inline constexpr int kStatusUsage = 2;

[[noreturn]] inline void usageError(const char* tool, const std::string& message) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool, message.c_str(), tool);
    std::exit(kStatusUsage);
}

[[noreturn]] inline void printHelp(const char* text) {
    std::fputs(text, stdout);
    std::exit(0);
}

[[noreturn]] inline void printVersion(const char* tool) {
    std::printf("%s (navmenu) %s\n", tool, NAVMENU_VERSION);
    std::exit(0);
}

// "--name" of the option whose value is `c`.
inline std::string optionName(const option* options, int c) {
    while (options->name != nullptr && options->val != c) ++options;
    return std::string("--") + (options->name != nullptr ? options->name : "?");
}

// getopt_long with the tool's own one-line messages for an unknown option, a
// missing value and a value given to an option that takes none. Returns the
// option's value as getopt_long does, -1 after the last option.
inline int nextOption(const char* tool, int argc, char** argv, const char* shorts,
                      const option* options) {
    opterr = 0;
    int c = getopt_long(argc, argv, (std::string(":") + shorts).c_str(), options, nullptr);
    if (c != '?' && c != ':') return c;
    // The offending word is the one before optind, unless getopt_long stopped
    // inside a cluster of short options; optopt is the short option's letter,
    // a long option's value, or 0 for an unknown long option.
    std::string word = argv[optind - 1];
    std::string name = word.substr(0, word.find('='));
    bool isLong = name.rfind("--", 0) == 0 &&
                  (optopt == 0 || optionName(options, optopt).rfind(name, 0) == 0);
    if (!isLong) name = std::string("-") + static_cast<char>(optopt);
    if (c == ':') usageError(tool, "option " + name + " needs a value");
    if (isLong && optopt != 0) usageError(tool, "option " + name + " takes no value");
    usageError(tool, "unknown option " + name);
}
