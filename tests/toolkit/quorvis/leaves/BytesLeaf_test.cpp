#include <gtest/gtest.h>

#include "tests/toolkit/quorvis/LeafTester.h"

namespace toolkit::quorvis {
namespace {

constexpr std::size_t kPiece = (std::size_t{4} << 20) + 4096;

class BytesLeaf : public ::testing::Test {
  protected:
    LeafResult ask(const std::string& regex, LeafTester::Attributes more = {}) {
        more.emplace_back(Attribute::Path, "/file");
        more.emplace_back(Attribute::Regex, regex);
        return tester_.ask(LeafKind::Bytes, std::move(more), {{1, "version"}});
    }
    // The captured texts and their offsets: "1.5@100 ".
    static std::string told(const LeafResult& result) {
        std::string text;
        for (const Item& item : result.items) {
            const std::string* const version = item.find("version");
            text += (version == nullptr ? "-" : *version) + "@" + *item.find("offset") + " ";
        }
        return text;
    }
    // A file of this size with texts at offsets.
    void write(std::size_t size, const std::vector<std::pair<std::size_t, std::string>>& texts) {
        std::string content(size, '\0');
        for (const auto& [offset, text] : texts) content.replace(offset, text.size(), text);
        tester_.tree.write("file", content);
    }

    LeafTester tester_;
};

TEST_F(BytesLeaf, FindsMatchesInFilesBeyondTheSizeThatContentReads) {
    tester_.settings.fileSystem.maxContentSize = 1000;
    write(5000, {{100, "tool 1.5"}, {4000, "tool 2.5"}});
    EXPECT_EQ("1.5@100 2.5@4000 ", told(ask("tool ([0-9.]+)")));
}

TEST_F(BytesLeaf, FindsMatchesWhereverPiecesEndAndNoneTwice) {
    for (std::size_t shift = 0; shift < 12; ++shift) {
        for (const std::size_t border : {kPiece, kPiece - 4096}) {
            const std::size_t place = border - shift;
            write(2 * kPiece, {{place, "tool 1.5;"}});
            EXPECT_EQ("1.5@" + std::to_string(place) + " ", told(ask("tool ([0-9.]+)"))) << shift;
        }
    }
}

TEST_F(BytesLeaf, AnAnchorMatchesOnlyAtTheEndsOfTheFile) {
    write(2 * kPiece, {});
    EXPECT_EQ(1U, ask("^(\\x00)").items.size());
    EXPECT_EQ(1U, ask("(\\x00)$").items.size());
}

TEST_F(BytesLeaf, SearchesTheRangeThatIsAsked) {
    write(1000, {{100, "tool 1;"}, {500, "tool 2;"}, {900, "tool 3;"}});
    EXPECT_EQ("2@500 ", told(ask("tool ([0-9])", {{Attribute::From, "101"}, {Attribute::MaxBytes, "500"}})));
    EXPECT_EQ("", told(ask("tool ([0-9])", {{Attribute::From, "5000"}})));
}

TEST_F(BytesLeaf, FindsMatchesAcrossNulBytes) {
    write(100, {{10, std::string("1.5\0tool", 8)}});
    EXPECT_EQ("1.5@10 ", told(ask("([0-9.]+)\\x00tool")));
}

TEST_F(BytesLeaf, AFileThatIsTooLargeIsUnknown) {
    tester_.settings.fileSystem.maxHashedSize = 1000;
    tester_.settings.fileSystem.maxContentSize = 500;
    write(5000, {{100, "tool 1.5"}});
    const LeafResult result = ask("tool ([0-9.]+)");
    EXPECT_TRUE(result.incomplete);
    EXPECT_EQ(std::vector<EventCode>{EventCode::LimitBytes}, LeafTester::codes(result));
    EXPECT_EQ("1.5@100 ", told(ask("tool ([0-9.]+)", {{Attribute::MaxBytes, "1000"}})));
}

TEST_F(BytesLeaf, TooManyMatchesAreReported) {
    tester_.settings.fileSystem.maxMatches = 3;
    write(100, {});
    const LeafResult result = ask("(\\x00)");
    EXPECT_EQ(3U, result.items.size());
    EXPECT_EQ(std::vector<EventCode>{EventCode::LimitMatches}, LeafTester::codes(result));
}

TEST_F(BytesLeaf, AMissingFileHasNoMatchesAndASecretOneIsUnknown) {
    EXPECT_FALSE(ask("(x)").incomplete);
    tester_.tree.write("file", "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\n");
    const LeafResult result = ask("(RSA)");
    EXPECT_TRUE(result.incomplete);
    EXPECT_EQ("", told(result));
}

}  // namespace
}  // namespace toolkit::quorvis
