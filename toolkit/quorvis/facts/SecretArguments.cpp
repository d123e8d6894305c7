#include "toolkit/quorvis/facts/SecretArguments.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "kest/Ascii.h"
#include "toolkit/machine/text/Lines.h"

namespace toolkit::quorvis {

namespace {

constexpr std::string_view kBlank = "***";

// Wherever they stand in a name.
constexpr std::array<std::string_view, 11> kTellingTexts = {
    "password",   "passwd",  "passphrase", "passwort", "secret",        "token",
    "credential", "api-key", "api_key",    "apikey",   "authorization",
};
// As a whole part of a name: "db.key", "SSL_KEY", "privateKey".
constexpr std::array<std::string_view, 17> kTellingParts = {
    "pass", "pw",     "pwd", "key", "keys", "auth", "cred",   "creds",  "bearer",
    "psk",  "cookie", "pin", "otp", "jwt",  "dsn",  "passin", "passout"};
constexpr std::array<std::string_view, 4> kTellingEnds = {"key", "pass", "pwd", "auth"};

// How keys of well-known services begin.
constexpr std::array<std::string_view, 16> kKeyStarts = {
    "ghp_",  "gho_",  "ghs_", "ghu_", "ghr_", "github_pat_", "glpat-", "xoxb-",
    "xoxp-", "xoxa-", "AKIA", "ASIA", "eyJ",  "sk_live_",    "hvs.",   "AGE-SECRET-KEY-"};
constexpr std::size_t kShortestKey = 16;

// Options of one dash that begin with a p and have no password behind it.
constexpr std::array<std::string_view, 22> kHarmless = {
    "-path",    "-pid",      "-pidfile",  "-pid-file", "-platform", "-plugin",   "-plugins",    "-policy",
    "-pool",    "-port",     "-prefix",   "-preserve", "-print",    "-priority", "-privileged", "-process",
    "-profile", "-profiles", "-progress", "-project",  "-protocol", "-proxy"};

// Programs that take a password behind an option of one letter.
constexpr std::string_view kPasswordProgram = "sshpass";
struct Habit {
    std::string_view program;  // how its name begins
    std::string_view letters;
};
constexpr std::array<Habit, 17> kHabits = {{{"mysql", "p"},
                                            {"mariadb", "p"},
                                            {kPasswordProgram, "p"},
                                            {"7z", "p"},
                                            {"rar", "p"},
                                            {"unrar", "p"},
                                            {"docker", "p"},
                                            {"mongo", "p"},
                                            {"zip", "P"},
                                            {"unzip", "P"},
                                            {"mosquitto", "P"},
                                            {"ipmitool", "P"},
                                            {"sqlcmd", "P"},
                                            {"redis-cli", "a"},
                                            {"ldap", "w"},
                                            {"snmp", "AXc"},
                                            {"openssl", "kK"}}};

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool tells(std::string_view part) {
    return std::ranges::find(kTellingParts, part) != kTellingParts.end() ||
           std::ranges::any_of(kTellingEnds, [part](std::string_view end) { return part.ends_with(end); });
}

// The parts of a name: what stands between punctuation, and where `humps` count also "db", "Key" of "dbKey".
bool anyPartTells(std::string_view name, bool humps) {
    std::string part;
    char before = '.';
    for (const char c : name) {
        const bool ends = c == '-' || c == '_' || c == '.';
        const bool hump = humps && c != kest::asciiLower(c) && before == kest::asciiLower(before);
        if ((ends || hump) && tells(part)) return true;
        if (ends || hump) part.clear();
        if (!ends) part += kest::asciiLower(c);
        before = c;
    }
    return tells(part);
}

// Whether a name, "--db-password", "aws.secretKey", is that of something secret.
bool namesSecret(std::string_view name, bool humps = true) {
    while (name.starts_with('-')) name.remove_prefix(1);
    std::string small;
    std::ranges::transform(name, std::back_inserter(small), kest::asciiLower<char>);
    const auto isInside = [&](std::string_view text) { return small.find(text) != std::string::npos; };
    return std::ranges::any_of(kTellingTexts, isInside) || anyPartTells(name, humps);
}

std::size_t skip(std::string_view text, std::size_t from, std::string_view characters) {
    return std::min(text.find_first_not_of(characters, from), text.size());
}

// What an argument is to be left out of.
struct Secret {
    std::size_t name = 0;  // where its name begins
    std::size_t value =
        std::string_view::npos;  // its end when the value is the next argument; npos when there is none
};

Secret secretIn(std::string_view argument) {
    for (std::size_t begin = 0, end = 0; begin < argument.size(); begin = end + 1) {
        end = begin;
        while (end < argument.size() && isWordCharacter(argument[end])) ++end;
        const std::string_view word = argument.substr(begin, end - begin);
        const bool option = word.starts_with('-');
        const bool whole = word.size() == argument.size();
        if (word == kPasswordProgram || !namesSecret(word, option || !whole)) continue;
        if (whole) return {begin, end};
        const std::size_t sign = skip(argument, end, "\"'` \t]");
        const bool assigned = sign < argument.size() && (argument[sign] == '=' || argument[sign] == ':');
        if (assigned) return {begin, skip(argument, sign, "=:> \t\"'`")};
        if (option && sign > end) return {begin, sign};
    }
    return {};
}

// Leaves out who asks: "https://user:password@host/".
std::string withoutUsers(std::string argument) {
    for (std::size_t at = argument.find("://"); at != std::string::npos; at = argument.find("://", at)) {
        at += 3;
        const auto space =
            std::find_if(argument.begin() + static_cast<std::ptrdiff_t>(at), argument.end(), isSpace);
        const std::string_view rest(argument.data() + at,
                                    static_cast<std::size_t>(space - argument.begin()) - at);
        const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        const std::size_t colon = host.find(':');
        // A password may hold a slash, a port may not.
        const bool port = colon == std::string_view::npos || isNumber(host.substr(colon + 1));
        const std::size_t user =
            host.find('@') == std::string_view::npos && port ? std::string_view::npos : rest.rfind('@');
        if (user != std::string_view::npos) argument.replace(at, user, kBlank);
    }
    const std::size_t colon = argument.find(':');
    const std::size_t user = argument.rfind('@');
    const bool plain = colon < user && user != std::string::npos && colon + 1 < argument.size() &&
                       argument.substr(0, colon).find_first_of("/ \t") == std::string::npos &&
                       argument[colon + 1] != '/';
    if (plain) argument.replace(0, user, kBlank);
    return argument;
}

std::string withoutKeys(std::string argument) {
    for (const std::string_view start : kKeyStarts) {
        for (std::size_t at = argument.find(start); at != std::string::npos;
             at = argument.find(start, at + 1)) {
            std::size_t end = at;
            while (end < argument.size() && isWordCharacter(argument[end])) ++end;
            if (end - at >= kShortestKey && (at == 0 || !isWordCharacter(argument[at - 1])))
                argument.replace(at, end - at, kBlank);
        }
    }
    return argument;
}

class Arguments {
  public:
    // `program`: the first of them is the program's name.
    Arguments(std::string_view all, char separator, bool program) : first_(program ? 1 : 0) {
        const bool open = !all.empty() && all.back() == separator;
        while (!all.empty()) arguments_.push_back(takeField(all, separator));
        if (open && !program) arguments_.emplace_back();
        for (const std::string_view argument : arguments_) {
            const std::string_view name = argument.substr(argument.rfind('/') + 1);
            for (const Habit& habit : kHabits) {
                if (name.starts_with(habit.program)) letters_ += habit.letters;
            }
        }
    }

    std::string shown() const {
        std::string text;
        bool secret = false;
        bool user = false;
        for (std::size_t i = 0; i < arguments_.size(); ++i) {
            const std::string_view argument = arguments_[i];
            if (i > 0) text += ' ';
            text += secret ? std::string(kBlank)
                    : user ? withoutPassword(argument, 0)
                           : shownArgument(argument);
            secret = i >= first_ && isFollowedBySecret(i);
            user = argument == "-u" || argument == "-U" || argument == "--user" || argument == "--proxy-user";
        }
        return text;
    }

  private:
    bool isLetter(char letter) const { return letters_.find(letter) != std::string::npos; }

    bool isFollowedBySecret(std::size_t index) const {
        const std::string_view argument = arguments_[index];
        if (!argument.empty() && secretIn(argument).value == argument.size()) return true;
        if (argument.size() != 2 || argument[0] != '-') return false;
        if (isLetter(argument[1])) return true;
        return argument == "-p" && index + 1 < arguments_.size() && !isNumber(arguments_[index + 1]);
    }

    // "user:password", "user%password" from here on
    static std::string withoutPassword(std::string_view argument, std::size_t from) {
        const std::size_t sign = argument.find_first_of(":%", from);
        if (sign == std::string_view::npos) return std::string(argument);
        return std::string(argument.substr(0, sign + 1)).append(kBlank);
    }

    std::string shownArgument(std::string_view argument) const {
        if (argument.find("PRIVATE KEY") != std::string_view::npos) return std::string(kBlank);
        if (argument.size() > 2 && argument[0] == '-' && hasPassword(argument))
            return std::string(argument.substr(0, 2)).append(kBlank);
        if (argument.starts_with("/p:")) return std::string("/p:").append(kBlank);
        const bool user = argument.starts_with("-u") || argument.starts_with("-U");
        if (user && argument.find("://") == std::string_view::npos) return withoutPassword(argument, 2);
        const Secret secret = secretIn(argument);
        std::string text(
            argument.substr(0, secret.value == std::string_view::npos ? secret.value : secret.name));
        // A command within an argument, or a title that a process gave itself.
        if (text.find(' ') != std::string::npos) text = Arguments(text, ' ', false).shown();
        if (secret.value < argument.size())
            text.append(argument.substr(secret.name, secret.value - secret.name)).append(kBlank);
        if (secret.value == argument.size()) text += argument.substr(secret.name);
        return withoutKeys(withoutUsers(std::move(text)));
    }

    // "-psecret"
    bool hasPassword(std::string_view argument) const {
        if (isLetter(argument[1])) return true;
        const std::string_view name = argument.substr(0, argument.find('='));
        if (name.starts_with("-pass") || name.starts_with("-pw")) return false;
        return argument[1] == 'p' && !isNumber(argument.substr(2)) &&
               std::ranges::find(kHarmless, name) == kHarmless.end();
    }

    std::size_t first_;
    std::vector<std::string_view> arguments_;
    std::string letters_;
};

}  // namespace

std::string argumentsWithoutSecrets(std::string_view arguments) {
    std::string text = Arguments(arguments, '\0', true).shown();
    text.resize(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace toolkit::quorvis
