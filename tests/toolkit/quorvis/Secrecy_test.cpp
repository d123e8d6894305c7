// What the author of signatures can learn from a scanner that runs as root. Two scans differ only in whether the signature
// guesses a secret correctly; all their output must be the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>

#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr const char* kShown = "never-shown";
const std::string kText = "key=guess-right\nrest=never-shown\n";
const std::string kJson = R"({"key":"guess-right","rest":"never-shown"})";
const std::string kXml = "<a><key>guess-right</key><rest>never-shown</rest></a>";
const std::string kDistribution = "Metadata-Version: 2.1\nName: never-shown\nVersion: 1.2.3\n\n";

// A yes-or-no question: a leaf in which %P stands for the path and %G for the guess. `file` is the file name to ask about.
struct Question {
    std::string file;
    std::string leaf;
    std::string right;
    std::string wrong;
};

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string sumOf(const fs::path& file) {
    return zavtest::runProgram("/usr/bin/sha256sum", {file.string()}).output.substr(0, 64);
}

std::string thisMachine() {
    utsname name{};
    uname(&name);
    return name.machine;
}

// Questions about the content of a text file.
std::vector<Question> questionsOfText(const std::string& file, const std::string& sum) {
    std::vector<Question> questions;
    const auto ask = [&](const std::string& leaf, const std::string& right, const std::string& wrong) {
        questions.push_back({file, leaf, right, wrong});
    };
    const std::string whole =
        "<Optional><Content id='a' path='%P' regex='(.*)' flags='s'>"
        "<Capture group='1' name='value'/></Content></Optional>";
    const Texts leaves = {
        "<Content id='a' path='%P' regex='(%G[^!]*)'><Capture group='1' name='value'/></Content>",
        "<Content path='%P' regex='%G' min='0' max='0'/>",
        "<Not><Content path='%P' regex='%G'/></Not>",
        "<All><Content path='%P' regex='%G'/>" + whole + "</All>",
        "<Property id='a' path='%P' format='properties' key='key' scheme='text' equals='%G'/>",
        "<Property id='a' path='%P' format='shell' key='key' regex='%G'/>",
        "<Property id='a' path='%P' format='ini' key='key' scheme='text' atLeast='%G'/>"};
    for (const std::string& leaf : leaves) ask(leaf, "guess-right", "guess-wrong");
    ask("<Content path='%P' maxBytes='200' regex='guess-%G'/>", "r", "w");
    ask("<Property id='a' path='%P' format='properties' key='%G'/>", "key", "yek");
    ask("<File path='%P' sha256='%G'/>", sum, std::string(64, '0'));
    ask("<Glob pattern='%P' sha256='%G'/>", sum, std::string(64, '0'));
    return questions;
}

// Questions about a directory with files of each format.
std::vector<Question> questionsOfContent(const std::string& sum) {
    std::vector<Question> questions = questionsOfText("/text.conf", sum);
    questions.push_back({"/data.json", "<Property id='a' path='%P' format='json' key='key' regex='%G'/>",
                         "guess-right", "guess-wrong"});
    questions.push_back(
        {"/data.xml", "<Xml id='a' path='%P' select='/a/key' regex='%G'/>", "guess-right", "guess-wrong"});
    questions.push_back(
        {"/METADATA", "<FileVersion path='%P' format='python-dist' equals='%G'/>", "1.2.3", "9.9.9"});
    questions.push_back({"/program", "<Elf path='%P' machine='%G'/>", thisMachine(), "nonsense"});
    questions.push_back({"/program", "<Elf path='%P' section='%G'/>", ".text", ".txet"});
    return questions;
}

// Questions about the attributes of a file, which require access to its directory only.
std::vector<Question> questionsOfNames() {
    const std::string size = std::to_string(kText.size());
    return {{"", "<File path='%P/text.%G'/>", "conf", "none"},
            {"", "<File path='%P/text.%G' min='0' max='0'/>", "conf", "none"},
            {"", "<Glob pattern='%P/text.%G*'/>", "c", "n"},
            {"", "<Not><Glob pattern='%P/*.%G'/></Not>", "conf", "none"},
            {"/text.conf", "<File path='%P' size='%G'/>", size, "1"},
            {"/text.conf", "<File path='%P' mode='%G'/>", "644", "600"},
            {"/link", "<File path='%P' kind='%G'/>", "link", "dir"}};
}

class Secrecy : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "only root's scanner may read what others may not";
        for (fs::path above = tree_.path().parent_path(); above != "/"; above = above.parent_path()) {
            struct stat status {};
            if (stat(above.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
                GTEST_SKIP() << above << " hides the files of this test from everybody";
        }
        setMode("", 0755);
        for (const char* directory : {"open", "closed", "group", "hidden"}) fill(directory);
        for (const auto& entry : fs::directory_iterator(tree_.path() / "closed")) {
            if (entry.is_symlink()) continue;
            const fs::path name = entry.path().filename();
            fs::permissions(entry.path(), fs::perms(0600));
            fs::permissions(tree_.path() / "group" / name, fs::perms(0640));
            fs::create_directories(tree_.path() / "twins");
            fs::create_directories(tree_.path() / "links");
            fs::create_hard_link(entry.path(), tree_.path() / "twins" / name);
            fs::create_symlink("../closed" / name, tree_.path() / "links" / name);
        }
        fs::create_symlink("hidden", tree_.path() / "through");
        setMode("hidden", 0700);
    }

    void fill(const std::string& directory) {
        tree_.write(directory + "/text.conf", kText);
        tree_.write(directory + "/data.json", kJson);
        tree_.write(directory + "/data.xml", kXml);
        tree_.write(directory + "/METADATA", kDistribution);
        fs::copy_file("/bin/true", tree_.path() / directory / "program");
        fs::create_symlink("text.conf", tree_.path() / directory / "link");
    }
    void setMode(const std::string& path, mode_t mode) const {
        ASSERT_EQ(0, chmod((tree_.path() / path).c_str(), mode)) << path;
    }

    // Scans the machine itself, or the tree as a copy of another machine.
    void look(bool live) {
        live_ = live;
        top_ = live ? tree_.path().string() : "";
        asked_.clear();
    }
    // Asks each question about the files in this directory of the tree.
    void ask(const std::string& directory, const std::vector<Question>& questions) {
        for (Question question : questions) {
            // Patterns with ".." are invalid.
            if (contains(directory, "/..") && contains(question.leaf, "Glob")) continue;
            question.leaf = replaced(question.leaf, "%P", top_ + directory + question.file);
            asked_.push_back(std::move(question));
        }
    }

    struct Answer {
        std::string matches;
        std::string said;  // everything else that the scanner wrote
    };
    std::string signaturesOf(const std::string Question::*guess, const std::string& guid) const {
        std::string text = "<Signatures>\n";
        for (std::size_t i = 0; i < asked_.size(); ++i) {
            text += "<Signature guid='" + (guid.empty() ? "q" + std::to_string(i) + "." : guid) +
                    "' name='n'><Match>" + replaced(asked_[i].leaf, "%G", asked_[i].*guess) + "</Match>";
            if (contains(asked_[i].leaf, "id='a'"))
                text += "<Output><Variable name='v' value='${a.value}'/></Output>";
            text += "</Signature>\n";
        }
        return text + "</Signatures>\n";
    }
    // With a guid, all signatures have this guid and are explained.
    Answer scan(const std::string Question::*guess, const std::string& guid = "") const {
        const std::string output = (dir_.path() / "out.xml").string();
        const std::string warnings = (dir_.path() / "warnings.xml").string();
        Texts arguments = {
            "-c", dir_.write("config.xml", "<Configuration/>").string(),    "-o", output, "-e", warnings,
            "-i", dir_.write("sig.xml", signaturesOf(guess, guid)).string()};
        if (!live_) arguments.insert(arguments.end(), {"--root", tree_.path().string()});
        if (!guid.empty()) arguments.insert(arguments.end(), {"--explain", guid});
        const zavtest::Finished run = zavtest::runProgram(QUORVIS_PROGRAM, arguments);
        EXPECT_EQ(0, run.status) << run.output << run.errors;
        return {zavtest::readAll(output), zavtest::readAll(warnings) + run.output + run.errors};
    }

    // Events contain the guessed names.
    static std::string withoutNames(const std::string& text) {
        return replaced(replaced(text, ".none", ".conf"), "/cwq", "/cwd");
    }
    // The results of the conditions, without the questions.
    static std::string verdicts(const std::string& text) {
        return std::regex_replace(text, std::regex("\"[^\"]*\""), "");
    }
    void expectSameAnswers() const {
        const Answer right = scan(&Question::right);
        const Answer wrong = scan(&Question::wrong);
        EXPECT_EQ(right.matches, wrong.matches);
        EXPECT_EQ(withoutNames(right.said), withoutNames(wrong.said));
        const Answer explained = scan(&Question::right, "all");
        const Answer explainedWrong = scan(&Question::wrong, "all");
        EXPECT_TRUE(contains(explained.said, "items found")) << explained.said;
        EXPECT_EQ(verdicts(explained.said), verdicts(explainedWrong.said));
        for (const Answer* answer : {&right, &wrong, &explained, &explainedWrong})
            EXPECT_FALSE(contains(answer->matches + answer->said, kShown)) << answer->matches << answer->said;
    }
    // Every answer must be "unknown".
    void expectNothingToBeTold() const {
        const Answer right = scan(&Question::right);
        EXPECT_FALSE(contains(right.matches, "guid=")) << right.matches;
        for (std::size_t i = 0; i < asked_.size(); ++i) {
            const std::string event =
                "code=\"unresolved\" severity=\"warning\" guid=\"q" + std::to_string(i) + ".\"";
            EXPECT_TRUE(contains(right.said, event)) << asked_[i].leaf;
        }
        expectSameAnswers();
    }
    // The questions work: for public files, right guesses are true and wrong guesses are false.
    void expectAnswers() const {
        const std::string right = scan(&Question::right).matches;
        const std::string wrong = scan(&Question::wrong).matches;
        for (std::size_t i = 0; i < asked_.size(); ++i) {
            const std::string guid = "guid=\"q" + std::to_string(i) + ".\"";
            EXPECT_NE(contains(right, guid), contains(wrong, guid)) << asked_[i].leaf;
        }
        EXPECT_TRUE(contains(right, "guid="));
    }

    void askWhatModesHide() {
        const std::string sum = sumOf(tree_.path() / "open/text.conf");
        for (const char* directory : {"/closed", "/group", "/twins", "/links", "/hidden", "/through",
                                      "/open/../closed", "/hidden/../hidden"})
            ask(directory, questionsOfContent(sum));
        for (const char* directory : {"/hidden", "/through"}) ask(directory, questionsOfNames());
    }
    // Readable files that are secret by their names or contents.
    void writeKnownSecrets() {
        const std::string key = "-----BEGIN PRIVATE KEY-----\n" + kText + "-----END PRIVATE KEY-----\n";
        tree_.write("known/notes.txt", key);
        tree_.write("known/late.log", std::string(5'000, ' ') + "\n" + key);
        tree_.write("known/users", kText + "root:$6$never-shown$never-shown:19000:0:99999:7:::\n");
        for (const char* file :
             {".netrc", ".netrc.bak", ".aws/config", ".bash_history", "shadow-", "app/.env.production"})
            tree_.write(std::string("known/") + file, kText);
        fs::create_symlink(".netrc", tree_.path() / "known/innocent");
    }
    void askWhatIsKnownToBeSecret() {
        for (const auto& entry : fs::recursive_directory_iterator(tree_.path() / "known")) {
            if (entry.is_directory()) continue;
            std::vector<Question> questions =
                questionsOfText("/" + fs::relative(entry.path(), tree_.path()).string(), sumOf(entry.path()));
            // A key is found in the searched text; of hashed files, in the first 4 KiB.
            if (entry.path().filename() == "late.log") {
                std::erase_if(questions, [](const Question& question) {
                    return contains(question.leaf, "sha256") || contains(question.leaf, "maxBytes");
                });
            }
            ask("", questions);
        }
    }

    zavtest::ScratchDir dir_;
    zavtest::ScratchDir tree_;
    bool live_ = false;
    std::string top_;  // of the paths in questions; empty where the tree is the root
    std::vector<Question> asked_;
};

// A waiting process with these arguments and a secret in its environment.
class SecretiveProcess {
  public:
    explicit SecretiveProcess(const Texts& arguments) : pid_(fork()) {
        if (pid_ != 0) return;
        alarm(60);
        Texts words = {"/bin/sh", "-c", "while :; do sleep 1; done", "worker"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        setenv("APP_SETTING", "guess-right never-shown", 1);
        execv(pointers.front(), pointers.data());
        _exit(127);
    }
    ~SecretiveProcess() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    SecretiveProcess(const SecretiveProcess&) = delete;
    SecretiveProcess& operator=(const SecretiveProcess&) = delete;
    pid_t pid() const { return pid_; }
    void awaitProgram() const {
        while (!contains(zavtest::readAll("/proc/" + std::to_string(pid_) + "/cmdline"), "worker"))
            usleep(1000);
    }

  private:
    pid_t pid_;
};

}  // namespace

TEST_F(Secrecy, PublicFilesAnswerEveryQuestion) {
    for (const bool live : {true, false}) {
        look(live);
        ask("/open", questionsOfContent(sumOf(tree_.path() / "open/text.conf")));
        ask("/open", questionsOfNames());
        expectAnswers();
    }
}

TEST_F(Secrecy, PermissionsAreNotBypassed) {
    for (const bool live : {true, false}) {
        look(live);
        askWhatModesHide();
        expectNothingToBeTold();
    }
}

TEST_F(Secrecy, KeysAndPasswordFilesAreNotDisclosed) {
    writeKnownSecrets();
    for (const bool live : {true, false}) {
        look(live);
        askWhatIsKnownToBeSecret();
        expectNothingToBeTold();
    }
}

TEST_F(Secrecy, FilesOfProcessesAreNotDisclosed) {
    live_ = true;
    const SecretiveProcess process({"--mode=guess-right", kShown});
    process.awaitProgram();
    const std::string directory = "/proc/" + std::to_string(process.pid());
    const std::string root = directory + "/root" + tree_.path().string();
    for (const std::string& file :
         {directory + "/cmdline", directory + "/environ", root + "/closed/text.conf",
          root + "/hidden/text.conf", directory + "/task/" + std::to_string(process.pid()) + "/cmdline"})
        ask("", questionsOfText(file, sumOf(file)));
    ask("", {{"", "<File path='" + root + "/hidden/text.%G'/>", "conf", "none"},
             {"", "<File path='" + directory + "/%G'/>", "cwd", "cwq"}});
    // Walks never enter it, so an empty result discloses nothing.
    expectSameAnswers();
    std::erase_if(asked_, [](const Question& question) { return contains(question.leaf, "<Glob"); });
    expectNothingToBeTold();
}

TEST_F(Secrecy, SecretArgumentsAreNotDisclosed) {
    live_ = true;
    // No other test runs a program with these arguments at the same time.
    const SecretiveProcess process(
        {"--password=other-right-never-shown", "--token", "other-right-never-shown", "never-before",
         "https://user:other-right-never-shown@host/", "PGPASSWORD=other-right-never-shown",
         "-Dapp.secret=other-right-never-shown", "--mode=open-right"});
    process.awaitProgram();
    const auto askAll = [&](const Texts& expressions, const std::string& right, const std::string& wrong) {
        for (const std::string& expression : expressions) {
            const std::string leaf = "<Process name='sh' argsRegex='" + expression + "'/>";
            ask("", {{"", leaf, right, wrong}, {"", "<Not>" + leaf + "</Not>", right, wrong}});
        }
    };
    askAll({"--mode=%G( |$)", "worker.*%G"}, "open-right", "open-wrong");
    expectAnswers();
    asked_.clear();
    askAll({"%G", "--password=%G", "--token %G", "user:%G@", "PGPASSWORD=%G", "secret=%G", "=%G-never"},
           "other-right", "other-wrong");
    askAll({"--password=[^ ]{%G}( |$)", "--token [^ ]{%G}( |$)"}, "23", "24");
    expectSameAnswers();
}
