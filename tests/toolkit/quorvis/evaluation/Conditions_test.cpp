#include "tests/toolkit/quorvis/EvaluationFixture.h"

namespace toolkit::quorvis {
namespace {

using Conditions = Evaluation;

constexpr char kTrue[] = R"(<Package name="here"/>)";
constexpr char kFalse[] = R"(<Package name="gone"/>)";
// A variable without a value.
constexpr char kUnknown[] = R"(<Package name="${nothing}"/>)";

std::string within(const std::string& element, const std::string& content) {
    return "<" + element + ">" + content + "</" + element + ">";
}

// Shows the result of a condition: if it is true, the signature matches; if it is false, it does not; if it is unknown, an
// event says so.
class Truths : public Evaluation {
  protected:
    Truth truthOf(const std::string& condition) {
        install("here", "1.0");
        events_ = EventList();
        const bool matched = matches(condition);
        const std::vector<std::string> codes = eventCodes();
        const bool unresolved = std::count(codes.begin(), codes.end(), "unresolved") == 1;
        EXPECT_FALSE(matched && unresolved);
        if (matched) return Truth::True;
        return unresolved ? Truth::Unknown : Truth::False;
    }
};

TEST_F(Truths, ALeafIsTrueIfItFindsItems) {
    EXPECT_EQ(truthOf(kTrue), Truth::True);
    EXPECT_EQ(truthOf(kFalse), Truth::False);
    EXPECT_EQ(truthOf(kUnknown), Truth::Unknown);
}

TEST_F(Truths, AllIsFalseIfOneIsFalseElseUnknownIfOneIsUnknown) {
    const std::string t = kTrue;
    const std::string f = kFalse;
    const std::string u = kUnknown;
    EXPECT_EQ(truthOf(within("All", t + t)), Truth::True);
    EXPECT_EQ(truthOf(within("All", t + f)), Truth::False);
    EXPECT_EQ(truthOf(within("All", u + f)), Truth::False);
    EXPECT_EQ(truthOf(within("All", u + t)), Truth::Unknown);
}

TEST_F(Truths, AnyIsTrueIfOneIsTrueElseUnknownIfOneIsUnknown) {
    const std::string t = kTrue;
    const std::string f = kFalse;
    const std::string u = kUnknown;
    EXPECT_EQ(truthOf(within("Any", f + t)), Truth::True);
    EXPECT_EQ(truthOf(within("Any", u + t)), Truth::True);
    EXPECT_EQ(truthOf(within("Any", f + f)), Truth::False);
    EXPECT_EQ(truthOf(within("Any", u + f)), Truth::Unknown);
}

TEST_F(Truths, NotKeepsUnknown) {
    EXPECT_EQ(truthOf(within("Not", kTrue)), Truth::False);
    EXPECT_EQ(truthOf(within("Not", kFalse)), Truth::True);
    EXPECT_EQ(truthOf(within("Not", kUnknown)), Truth::Unknown);
}

TEST_F(Truths, OptionalIsAlwaysTrue) {
    EXPECT_EQ(truthOf(within("Optional", kTrue)), Truth::True);
    EXPECT_EQ(truthOf(within("Optional", kFalse)), Truth::True);
    EXPECT_EQ(truthOf(within("Optional", kUnknown)), Truth::True);
}

TEST_F(Truths, TheNumberOfItemsMustBeBetweenMinAndMax) {
    tree_.write("opt/a/x", "");
    tree_.write("opt/b/x", "");
    const auto glob = [](const std::string& bounds) {
        return R"(<Glob pattern="/opt/*/x" )" + bounds + "/>";
    };
    EXPECT_EQ(truthOf(glob(R"(min="2")")), Truth::True);
    EXPECT_EQ(truthOf(glob(R"(min="3")")), Truth::False);
    EXPECT_EQ(truthOf(glob(R"(max="2")")), Truth::True);
    EXPECT_EQ(truthOf(glob(R"(max="1")")), Truth::False);
    EXPECT_EQ(truthOf(R"(<Glob pattern="/opt/*/y" min="0" max="0"/>)"), Truth::True);
}

TEST_F(Truths, ALeafWithAMaxIsUnknownIfSomethingWasNotExamined) {
    tree_.write("opt/keys", "-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END PRIVATE KEY-----\n");
    const auto content = [](const std::string& bounds) {
        return R"(<Content path="/opt/keys" regex="a" )" + bounds + "/>";
    };
    EXPECT_EQ(truthOf(content(R"(min="0" max="0")")), Truth::Unknown) << "it may hold one";
    EXPECT_EQ(truthOf(content(R"(min="0" max="9")")), Truth::Unknown) << "it may hold ten";
    EXPECT_EQ(truthOf(content(R"(min="1" max="1")")), Truth::Unknown);
    EXPECT_EQ(truthOf(content(R"(min="0")")), Truth::True) << "whatever it holds";
    EXPECT_EQ(truthOf(content("")), Truth::Unknown);
}

TEST_F(Conditions, AnUnknownSignatureGivesOneEventWithItsGuid) {
    install("here", "1.0");
    EXPECT_FALSE(matches(within("All", std::string(kUnknown) + kUnknown)));
    std::vector<EventList::Entry> unresolved;
    for (const EventList::Entry& entry : events_.entries()) {
        if (entry.event.code == EventCode::Unresolved) unresolved.push_back(entry);
    }
    ASSERT_EQ(unresolved.size(), 1U);
    EXPECT_EQ(unresolved.front().event.guid, "g");
    EXPECT_EQ(unresolved.front().event.text, "whether the signature matches is unknown");
}

TEST_F(Conditions, AVariableWithoutAValueIsNamedInAnEvent) {
    matches(R"(<Package id="p" name="${nothing}"/>)");
    const Event event = events_.entries().front().event;
    EXPECT_EQ(event.code, EventCode::UndefinedVariable);
    EXPECT_EQ(event.text, "the variable \"nothing\" has no value");
    EXPECT_EQ(event.guid, "g");
    EXPECT_EQ(event.leaf, "p");
}

TEST_F(Conditions, AnUnknownSignatureDoesNotAffectOthers) {
    install("here", "1.0");
    const std::vector<Match> found =
        evaluate(R"(<Signature guid="a" name="A"><Match><Package name="${nothing}"/></Match></Signature>
                    <Signature guid="b" name="B"><Match><Package name="here"/></Match></Signature>)");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found.front().guid, "b");
}

TEST_F(Conditions, ALeafAfterAFalseSiblingIsNotLookedUp) {
    install("here", "1.0");
    EXPECT_FALSE(matches(within("All", std::string(kFalse) + kUnknown)));
    EXPECT_TRUE(matches(within("Any", std::string(kTrue) + kUnknown)));
    EXPECT_TRUE(eventCodes().empty());
}

TEST_F(Conditions, ExplainShowsTheResultOfEachCondition) {
    install("here", "1.0");
    explained_ = "G";  // identifiers are case-insensitive
    matches(within("All", std::string(kTrue) + within("Not", kFalse)));
    EXPECT_EQ(sink_.explanation, (std::vector<std::string>{
                                     "    Package name=\"here\", items found: 1: true",
                                     "      Package name=\"gone\", items found: 0: false",
                                     "    Not: true",
                                     "  All: true",
                                     "signature: true",
                                 }));
}

TEST_F(Conditions, NothingIsExplainedByDefault) {
    install("here", "1.0");
    EXPECT_TRUE(matches(kTrue));
    EXPECT_TRUE(sink_.explanation.empty());
}

TEST_F(Conditions, AfterTheTimeLimitNothingIsEvaluatedWhichIsReported) {
    install("here", "1.0");
    settings_.evaluation.timeLimit = std::chrono::seconds(0);
    EXPECT_FALSE(matches(kTrue));
    ASSERT_EQ(eventCodes(), std::vector<std::string>{"deadline"});
    EXPECT_EQ(events_.entries().front().event.text,
              "the time limit was reached: 1 signatures were not evaluated");
    EXPECT_TRUE(events_.reachedLimit());
}

}  // namespace
}  // namespace toolkit::quorvis
