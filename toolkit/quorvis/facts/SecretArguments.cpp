#include "toolkit/quorvis/facts/Processes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "kest/Ascii.h"
#include "toolkit/machine/text/Lines.h"

namespace toolkit::quorvis {

namespace {

constexpr std::string_view kReplacement = "***";

// Texts that mark a name as secret wherever they are in it.
constexpr std::array<std::string_view, 11> kSecretTexts = {
    "password",   "passwd",  "passphrase", "passwort", "secret",        "token",
    "credential", "api-key", "api_key",    "apikey",   "authorization",
};
// Words that mark a name as secret: "db.key", "SSL_KEY", "privateKey".
constexpr std::array<std::string_view, 17> kSecretWords = {
    "pass", "pw",     "pwd", "key", "keys", "auth", "cred",   "creds",  "bearer",
    "psk",  "cookie", "pin", "otp", "jwt",  "dsn",  "passin", "passout"};
// Endings of such words.
constexpr std::array<std::string_view, 4> kSecretEndings = {"key", "pass", "pwd", "auth"};

// Prefixes of the keys of well-known services.
constexpr std::array<std::string_view, 16> kKeyPrefixes = {
    "ghp_",  "gho_",  "ghs_", "ghu_", "ghr_", "github_pat_", "glpat-", "xoxb-",
    "xoxp-", "xoxa-", "AKIA", "ASIA", "eyJ",  "sk_live_",    "hvs.",   "AGE-SECRET-KEY-"};
constexpr std::size_t kMinKeySize = 16;

// Options that start with "-p" but do not contain a password.
constexpr std::array<std::string_view, 22> kHarmlessOptions = {
    "-path",    "-pid",      "-pidfile",  "-pid-file", "-platform", "-plugin",   "-plugins",    "-policy",
    "-pool",    "-port",     "-prefix",   "-preserve", "-print",    "-priority", "-privileged", "-process",
    "-profile", "-profiles", "-progress", "-project",  "-protocol", "-proxy"};

// Programs with one-letter options whose value is a password.
constexpr std::string_view kPasswordProgram = "sshpass";
struct PasswordOptions {
    std::string_view program;  // prefix of its name
    std::string_view letters;
};
constexpr std::array<PasswordOptions, 17> kPasswordOptions = {{{"mysql", "p"},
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

bool isSecretWord(std::string_view word) {
    return std::ranges::find(kSecretWords, word) != kSecretWords.end() ||
           std::ranges::any_of(kSecretEndings, [word](std::string_view end) { return word.ends_with(end); });
}

// Whether a word of the name is secret. Words are separated by punctuation; with `humps` also by capitals, as in "dbKey".
bool hasSecretWord(std::string_view name, bool humps) {
    std::string part;
    char before = '.';
    for (const char c : name) {
        const bool ends = c == '-' || c == '_' || c == '.';
        const bool hump = humps && c != kest::asciiLower(c) && before == kest::asciiLower(before);
        if ((ends || hump) && isSecretWord(part)) return true;
        if (ends || hump) part.clear();
        if (!ends) part += kest::asciiLower(c);
        before = c;
    }
    return isSecretWord(part);
}

// Whether the name of an option or variable, "--db-password", "aws.secretKey", is that of a secret.
bool namesSecret(std::string_view name, bool humps = true) {
    while (name.starts_with('-')) name.remove_prefix(1);
    std::string small;
    std::ranges::transform(name, std::back_inserter(small), kest::asciiLower<char>);
    const auto isInside = [&](std::string_view text) { return small.find(text) != std::string::npos; };
    return std::ranges::any_of(kSecretTexts, isInside) || hasSecretWord(name, humps);
}

std::size_t skip(std::string_view text, std::size_t from, std::string_view characters) {
    return std::min(text.find_first_not_of(characters, from), text.size());
}

// Where an argument has a secret.
struct Secret {
    std::size_t name = 0;  // where the name of the secret begins
    std::size_t value = std::string_view::
        npos;  // the end of the argument if the next argument is the value; npos without a secret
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

// Replaces user and password in URLs: "https://user:password@host/".
std::string withoutUsers(std::string argument) {
    for (std::size_t at = argument.find("://"); at != std::string::npos; at = argument.find("://", at)) {
        at += 3;
        const auto space =
            std::find_if(argument.begin() + static_cast<std::ptrdiff_t>(at), argument.end(), isSpace);
        const std::string_view rest(argument.data() + at,
                                    static_cast<std::size_t>(space - argument.begin()) - at);
        const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        const std::size_t colon = host.find(':');
        // A password may contain a slash, a port may not.
        const bool port = colon == std::string_view::npos || isNumber(host.substr(colon + 1));
        const std::size_t user =
            host.find('@') == std::string_view::npos && port ? std::string_view::npos : rest.rfind('@');
        if (user != std::string_view::npos) argument.replace(at, user, kReplacement);
    }
    const std::size_t colon = argument.find(':');
    const std::size_t user = argument.rfind('@');
    const bool plain = colon < user && user != std::string::npos && colon + 1 < argument.size() &&
                       argument.substr(0, colon).find_first_of("/ \t") == std::string::npos &&
                       argument[colon + 1] != '/';
    if (plain) argument.replace(0, user, kReplacement);
    return argument;
}

std::string withoutKeys(std::string argument) {
    for (const std::string_view start : kKeyPrefixes) {
        for (std::size_t at = argument.find(start); at != std::string::npos;
             at = argument.find(start, at + 1)) {
            std::size_t end = at;
            while (end < argument.size() && isWordCharacter(argument[end])) ++end;
            if (end - at >= kMinKeySize && (at == 0 || !isWordCharacter(argument[at - 1])))
                argument.replace(at, end - at, kReplacement);
        }
    }
    return argument;
}

class Arguments {
  public:
    // `program`: whether the first argument is the name of the program.
    Arguments(std::string_view all, char separator, bool program) : first_(program ? 1 : 0) {
        const bool open = !all.empty() && all.back() == separator;
        while (!all.empty()) arguments_.push_back(takeField(all, separator));
        if (open && !program) arguments_.emplace_back();
        for (const std::string_view argument : arguments_) {
            const std::string_view name = argument.substr(argument.rfind('/') + 1);
            for (const PasswordOptions& habit : kPasswordOptions) {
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
            text += secret ? std::string(kReplacement)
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

    // Replaces the password in "user:password" or "user%password".
    static std::string withoutPassword(std::string_view argument, std::size_t from) {
        const std::size_t sign = argument.find_first_of(":%", from);
        if (sign == std::string_view::npos) return std::string(argument);
        return std::string(argument.substr(0, sign + 1)).append(kReplacement);
    }

    std::string shownArgument(std::string_view argument) const {
        if (argument.find("PRIVATE KEY") != std::string_view::npos) return std::string(kReplacement);
        if (argument.size() > 2 && argument[0] == '-' && hasPassword(argument))
            return std::string(argument.substr(0, 2)).append(kReplacement);
        if (argument.starts_with("/p:")) return std::string("/p:").append(kReplacement);
        const bool user = argument.starts_with("-u") || argument.starts_with("-U");
        if (user && argument.find("://") == std::string_view::npos) return withoutPassword(argument, 2);
        const Secret secret = secretIn(argument);
        std::string text(
            argument.substr(0, secret.value == std::string_view::npos ? secret.value : secret.name));
        // A command in an argument, or a title that the process gave itself.
        if (text.find(' ') != std::string::npos) text = Arguments(text, ' ', false).shown();
        if (secret.value < argument.size())
            text.append(argument.substr(secret.name, secret.value - secret.name)).append(kReplacement);
        if (secret.value == argument.size()) text += argument.substr(secret.name);
        return withoutKeys(withoutUsers(std::move(text)));
    }

    // "-psecret"
    bool hasPassword(std::string_view argument) const {
        if (isLetter(argument[1])) return true;
        const std::string_view name = argument.substr(0, argument.find('='));
        if (name.starts_with("-pass") || name.starts_with("-pw")) return false;
        return argument[1] == 'p' && !isNumber(argument.substr(2)) &&
               std::ranges::find(kHarmlessOptions, name) == kHarmlessOptions.end();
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
