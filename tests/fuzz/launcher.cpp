// ravlo's readers of bytes others send: the modem's replies, the telephone
// number of YOURINFO.$$$, what the host writes (the login and shell prompts,
// a ZMODEM start), what ftp writes (the login prompts), the hand-off file
// and an ftp entry's offer. None may crash, and each keeps its promises.
//
// Input: [reader 0-5] [bytes]. The ftp and host watchers take the bytes in
// pieces split at each 0xff, as reads from a pseudo-terminal come.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzzing.h"
#include "line/dialer.h"
#include "line/passthrough.h"
#include "loop.h"
#include "sessions/ftplogin.h"

namespace {

// True when the text holds no control character, and so for an empty text too. The unsigned loop
// variable matters: bytes from 128 up pass, where a signed char would make them negative and fail
// them as below 32.
bool plain(std::string_view text) {
    for (unsigned char c : text)
        if (c < 32 || c == 127) return false;
    return true;
}

void modemReplies(std::string_view bytes) {
    // -1 marks a rate the reader left alone, so without a CONNECT either that or a reset to 0
    // passes.
    int rate = -1;
    ModemReply reply = modemReply(bytes, rate);
    fuzzing::check(reply == ModemReply::Connect || rate == 0 || rate == -1,
                   "a rate only with CONNECT");
    fuzzing::check(std::strlen(replyMeaning(reply)) > 0, "every reply has its words");
}

void telephoneNumber(std::string_view bytes) {
    char out[kDialMax];
    char refused = 'x';
    // A refused number ends the run here; the promises below hold only for a string that was
    // accepted.
    if (!dialString(bytes, out, refused)) return;
    // Bounded by the array, so a missing terminator shows as length == sizeof out and fails the
    // check instead of being read past.
    size_t length = strnlen(out, sizeof out);
    fuzzing::check(length > 0 && length < sizeof out, "a dial string of its room, not empty");
    // Stopping before the terminator matters: strchr also finds the NUL that ends its list, so a
    // NUL would pass as a dial character.
    for (size_t i = 0; i < length; ++i)
        fuzzing::check((out[i] >= '0' && out[i] <= '9') || std::strchr(",WwPpTt@!*#", out[i]),
                       "only dial characters reach the modem");
}

void ftpOutput(std::string_view bytes) {
    FtpAnswers answers = ftpAnswersFor("cd /pub", "me@example.net");
    FtpWatch watch;
    int answered = 0;
    while (!bytes.empty()) {
        // The 0xff itself is dropped, and two in a row give an empty piece: "ab", 0xff, 0xff, "cd"
        // arrives as "ab", "" and "cd".
        size_t cut = bytes.find('\xff');
        std::string_view piece = bytes.substr(0, cut);
        bytes = cut == std::string_view::npos ? std::string_view{} : bytes.substr(cut + 1);
        // An answer has at most kAnswerMax - 1 characters, as ftpOffer checks, so there is room
        // for it and its LF.
        char reply[kAnswerMax + 1];
        FtpStage before = watch.stage;
        int length = watchFtp(watch, answers, piece.data(), static_cast<int>(piece.size()), reply,
                              static_cast<int>(sizeof reply));
        fuzzing::check(length >= 0 && length <= static_cast<int>(sizeof reply),
                       "a reply that fits");
        // Staying at the same stage is allowed, since a piece may hold no prompt.
        fuzzing::check(static_cast<int>(watch.stage) >= static_cast<int>(before),
                       "the login only goes forward");
        if (length == 0) continue;
        ++answered;
        fuzzing::check(reply[length - 1] == '\n' && plain({reply, static_cast<size_t>(length - 1)}),
                       "one answer, one line");
    }
    // One each for the login, the password and the cd.
    fuzzing::check(answered <= 3, "each prompt answered once");
}

void hostBytes(std::string_view bytes) {
    HostWatch watch;
    std::snprintf(watch.userId, sizeof watch.userId, "jdoe");
    int sent = 0;
    for (unsigned char byte : bytes) {
        bool zmodem = false;
        if (watchHostByte(watch, byte, zmodem)) ++sent;
        fuzzing::check(
            watch.tailLength >= 0 && watch.tailLength <= static_cast<int>(sizeof watch.tail),
            "the tail in its room");
        // The result is ignored: the call is there to run the prompt test on the tail as it stands
        // after each byte.
        looksLikePrompt({watch.tail, static_cast<size_t>(watch.tailLength)});
    }
    fuzzing::check(sent <= 1, "the user id sent once");
}

void handOffFile(std::string_view bytes) {
    fuzzing::writeBytes("TEMPFILE.$$$", bytes);
    HandOff handOff = readHandOff();
    std::string_view command(handOff.command, static_cast<size_t>(handOff.length));
    // Even empty input leaves a file, because writeBytes creates it.
    fuzzing::check(handOff.present, "the file is there");
    fuzzing::check(handOff.length >= 0 && handOff.length <= kCommandMax, "a command of its room");
    fuzzing::check(!handOff.tooLong || handOff.length == 0, "nothing of a cut line runs");
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    fuzzing::check(command.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
                   "one line, whole");
}

void ftpOffer(std::string_view bytes) {
    // Only the first 0xff splits the two arguments; later ones stay in the second, which is empty
    // when there is none.
    size_t cut = bytes.find('\xff');
    FtpAnswers answers = ftpAnswersFor(bytes.substr(0, cut),
                                       cut == std::string_view::npos ? "" : bytes.substr(cut + 1));
    for (const char* answer : {answers.login, answers.password, answers.cd})
        fuzzing::check(strnlen(answer, kAnswerMax) < kAnswerMax && plain(answer),
                       "an answer of one line, in its room");
    fuzzing::check(answers.cd[0] == '\0' || std::strncmp(answers.cd, "cd ", 3) == 0,
                   "only a cd is sent at the prompt");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // handOffFile writes and reads its file by a fixed name in the current directory.
    fuzzing::enterPrivateDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    // The remainder gives every first byte a reader: 6 is modemReplies again, and 255 is 3,
    // hostBytes.
    switch (data[0] % 6) {
        case 0:
            modemReplies(bytes);
            break;
        case 1:
            telephoneNumber(bytes);
            break;
        case 2:
            ftpOutput(bytes);
            break;
        case 3:
            hostBytes(bytes);
            break;
        case 4:
            handOffFile(bytes);
            break;
        case 5:
            ftpOffer(bytes);
            break;
    }
    return 0;
}
