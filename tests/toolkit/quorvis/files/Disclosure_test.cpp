#include "toolkit/quorvis/files/Disclosure.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/ScratchDir.h"
#include "toolkit/quorvis/leaves/EvaluationContext.h"

namespace toolkit::quorvis {
namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t kPlenty = std::uint64_t{1} << 20;

// A tree with files that other users may not see, read by a privileged scanner.
class DisclosureTest : public ::testing::Test {
  protected:
    DisclosureTest() : root_(tree_.path().string()) {
        write("open/f", "public", 0644);
        write("open/group", "secret", 0640);
        write("open/own", "secret", 0600);
        write("open/program", "secret", 04711);
        write("home/alice/f", "secret", 0644);
        write("home/alice/app/deep/f", "released", 0600);
        write("unlisted/f", "public", 0644);
        link("/home/alice/f", "open/l");
        link("/home/alice/../../open/f", "open/around");
        link("/home/alice", "open/dir");
        fs::create_hard_link(at("open/own"), at("open/twin"));
        EXPECT_EQ(0, chmod(at("home/alice").c_str(), 0750));
        EXPECT_EQ(0, chmod(at("unlisted").c_str(), 0711));
    }
    ~DisclosureTest() override { chmod(at("home/alice").c_str(), 0755); }

    fs::path at(const std::string& path) const { return tree_.path() / path; }
    void write(const std::string& path, const std::string& content, mode_t mode) {
        ASSERT_EQ(0, chmod(tree_.write(path, content).c_str(), mode));
    }
    void link(const std::string& target, const std::string& path) { fs::create_symlink(target, at(path)); }

    static void expectDenied(const std::optional<Event>& event, const std::string& path) {
        ASSERT_TRUE(event) << path;
        EXPECT_EQ(EventCode::Denied, event->code) << path;
        EXPECT_EQ(std::string::npos, event->text.find("secret"));
    }
    void expectNotRead(const std::string& path) const {
        Files files(root_, settings_, Disclosure(settings_, true));
        for (const Files::Content& content :
             {files.read(path, kPlenty), files.readStart(path, 1), files.sha256(path)}) {
            EXPECT_EQ(Access::Failed, content.access) << path;
            EXPECT_EQ(nullptr, content.bytes) << path;
            expectDenied(content.event, path);
        }
        const Files::Opening opening = files.open(path);
        EXPECT_EQ(Access::Failed, opening.access) << path;
        EXPECT_FALSE(opening.file.isOpen()) << path;
    }
    std::string text(const std::string& path) const {
        Files files(root_, settings_, Disclosure(settings_, true));
        const Files::Content content = files.read(path, kPlenty);
        return content.access == Access::Ok ? *content.bytes : "?";
    }

    zavtest::ScratchDir tree_;
    Settings settings_;
    Root root_;
};

TEST_F(DisclosureTest, FilesHiddenFromOthersAreNotReadByAnyPath) {
    for (const char* path : {"/open/group", "/open/own", "/open/program", "/open/twin", "/open/../open//own"})
        expectNotRead(path);
    EXPECT_EQ("public", text("/open/f"));
    Files files(root_, settings_, Disclosure(settings_, true));
    EXPECT_EQ(6U, files.look("/open/own").facts.size) << "what others may ask for is told";
}

TEST_F(DisclosureTest, NothingBelowAHiddenDirectoryIsDisclosed) {
    Files files(root_, settings_, Disclosure(settings_, true));
    for (const char* path :
         {"/home/alice/f", "/home/alice/none", "/home/alice/app/deep/f", "/home/alice/app/none", "/open/l",
          "/open/dir/f", "/open/around", "/home/alice/../../open/f", "/home/alice/none/../../../open/f"}) {
        expectNotRead(path);
        for (const Files::Facts& facts : {files.look(path), files.look(std::string(path) + "/")}) {
            EXPECT_EQ(Access::Failed, facts.access) << path;
            expectDenied(facts.event, path);
        }
    }
    EXPECT_EQ(Access::Ok, files.look("/home/alice").access);
    EXPECT_EQ(Access::Ok, files.look("/open/dir").access);
    EXPECT_EQ("public", text("/unlisted/f"));
    expectDenied(files.list("/home/alice").event, "/home/alice");
    expectDenied(files.list("/unlisted").event, "/unlisted");
    EXPECT_EQ((std::vector<std::string>{"alice"}), files.list("/home").names);
}

TEST_F(DisclosureTest, WalksReportHiddenDirectoriesWithoutTheirContent) {
    if (geteuid() != 0) GTEST_SKIP() << "only who may read everything sees more than others";
    EvaluationContext context(root_, settings_);
    for (const char* pattern :
         {"/home/*/f", "/home/alice/f", "/home/alice/none", "/home/**/f", "/open/*/f", "/unlisted/*"}) {
        const GlobHits& hits = context.tree().hits({pattern, 0, ""});
        EXPECT_TRUE(hits.paths.empty()) << pattern;
        EXPECT_TRUE(hits.incomplete) << pattern;
        EXPECT_FALSE(hits.events.empty()) << pattern;
        for (const Event& event : hits.events) EXPECT_EQ(EventCode::Denied, event.code) << pattern;
    }
    EXPECT_EQ((std::vector<std::string>{"/unlisted/f"}), context.tree().hits({"/unlisted/f", 0, ""}).paths);
    EXPECT_FALSE(context.tree().hits({"/unlisted/f", 0, ""}).incomplete);
}

TEST_F(DisclosureTest, SettingOpensExactlyOneTree) {
    settings_.secrets.allow = {"/home//alice/app/"};
    EXPECT_EQ("released", text("/home/alice/app/deep/f"));
    EXPECT_EQ("released", text("/open/dir/app/deep/f"));
    expectNotRead("/home/alice/f");
    expectNotRead("/home/alice/application");
    expectNotRead("/open/own");
    Files files(root_, settings_, Disclosure(settings_, true));
    EXPECT_EQ((std::vector<std::string>{"deep"}), files.list("/home/alice/app").names);
    expectDenied(files.list("/home/alice").event, "/home/alice");
    if (geteuid() == 0) {
        EvaluationContext context(root_, settings_);
        EXPECT_EQ((std::vector<std::string>{"/home/alice/app/deep/f"}),
                  context.tree().hits({"/home/alice/app/**/f", 0, ""}).paths);
        for (const char* pattern : {"/home/alice/f", "/home/alice/none"}) {
            EXPECT_TRUE(context.tree().hits({pattern, 0, ""}).paths.empty()) << pattern;
            EXPECT_TRUE(context.tree().hits({pattern, 0, ""}).incomplete) << pattern;
        }
    }
    settings_.secrets.allow = {"/"};
    EXPECT_EQ("secret", text("/home/alice/f"));
    EXPECT_EQ("secret", text("/open/own"));
    tree_.write("home/alice/.netrc", "secret");
    expectNotRead("/home/alice/.netrc");
}

TEST_F(DisclosureTest, UnprivilegedScannerUsesItsOwnPermissions) {
    Files files(root_, settings_, Disclosure(settings_, false));
    EXPECT_EQ("secret", *files.read("/open/own", kPlenty).bytes);
    EXPECT_EQ("secret", *files.read("/home/alice/f", kPlenty).bytes);
    EXPECT_EQ(2U, files.list("/home/alice").names.size());
}

TEST_F(DisclosureTest, OtherMountsOfProcAreHiddenToo) {
    if (geteuid() != 0) GTEST_SKIP() << "only root mounts";
    fs::create_directories(at("srv/p"));
    fs::create_directories(at("srv/bound"));
    const pid_t child = fork();
    if (child == 0) {
        const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("proc", at("srv/p").c_str(), "proc", 0, nullptr) == 0 &&
                             mount("/proc/1", at("srv/bound").c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (!mounted) _exit(2);
        const Root root(tree_.path().string());
        EvaluationContext context(root, settings_);
        Files& files = context.files();
        for (const char* path : {"/srv/p/1/cmdline", "/srv/p/version", "/srv/bound/cmdline", "/srv/bound/exe",
                                 "/srv/bound/no"}) {
            expectDenied(files.read(path, kPlenty).event, path);
            expectDenied(files.sha256(path).event, path);
            expectDenied(files.open(path).event, path);
            expectDenied(files.look(path).event, path);
            expectDenied(files.lookAtLink(path).event, path);
            EXPECT_EQ("", files.linkText(path)) << path;
        }
        for (const char* pattern : {"/srv/*/cmdline", "/srv/p/1/cmdline", "/srv/**/exe"})
            EXPECT_TRUE(context.tree().hits({pattern, 0, ""}).paths.empty()) << pattern;
        _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this root mounts nothing";
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(DisclosureTest, FilesWithKeysAreNotReadUnderAnyName) {
    const std::string key = "-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END PRIVATE KEY-----\n";
    tree_.write("open/key", key);
    tree_.write("open/late", std::string(100'000, 'x') + key);
    tree_.write("open/talk", "the line -----BEGIN PRIVATE KEY----- starts it");
    expectNotRead("/open/key");
    Files files(root_, settings_, Disclosure(settings_, false));
    expectDenied(files.read("/open/late", kPlenty).event, "/open/late");
    expectDenied(files.readStart("/open/late", 100'100).event, "/open/late");
    EXPECT_EQ(1000U, files.readStart("/open/late", 1000).bytes->size()) << "what is searched holds no key";
    EXPECT_EQ(Access::Ok, files.sha256("/open/f").access);
}

}  // namespace
}  // namespace toolkit::quorvis
