#include "examples.h"

#include "testing.h"

std::string at(int column, std::string_view text) {
    return std::string(static_cast<size_t>(column - 1), ' ') + std::string(text);
}

std::string exampleSample() {
    return crlf({
        at(2, "Town Square"),
        at(3, "-Library"),
        at(25, "gopher"),
        at(26, "Library catalogue by subject"),
        at(25, "lynx"),
        at(26, "Reading room of the library"),
        at(5, "offers: Books, catalogues and reading rooms"),
        at(3, "-Post Office"),
        at(25, "mail"),
        at(26, "Read and send your letters"),
        at(5, "offers: Your letters"),
        "+++",
        "beginuse",
        "comp* ENTIRE LIST OF COMPUTER GROUPS",
        "comp.text/ Text processing",
        "news.announce.newusers Read this first",
        "end.",
        at(2, "Harbour"),
        at(3, "-Library"),
        at(5, "offers: Branch library at the harbour"),
        "+++",
        "beginuse",
        "comp* ENTIRE LIST OF COMPUTER GROUPS",
        "end.",
    });
}

std::string exampleGen1() {
    return crlf({
        "begincomp",
        "comp.ai Artificial intelligence",
        "comp.ai.games Programs that play games",
        "comp.security Keeping computers safe",
        "comp.text Text processing",
        "comp.text.misc Other text topics",
        "end.",
    });
}

void writeExampleFiles() {
    writeFile("sample.txt", exampleSample());
    writeFile("GEN1", exampleGen1());
    writeFile("READER.$$$", "trn\r\n");
    writeFile("CURROOM.$$$", " Town Square\r\n");
}
