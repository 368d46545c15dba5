// The job, the command base's parameter readers and the response's JSON.
#include <gtest/gtest.h>

#include <thread>

#include "tools/automation/Job.h"

namespace {

using QTR::Job;
using QTR::JobRequest;
using QTR::JobResponse;
using QTR::Json;

// Drives a job by hand, with no server or pump, and checks that it finishes exactly once: by its
// command's answer, by a thrown error or by Fail from another thread. The command counts its steps
// and answers when steps reaches stepsNeeded, or throws on each step when throws is set, so a test
// shapes its course before handing it to the job, which takes ownership. The remaining tests read
// parameters through the same type or compare a response's JSON text character by character.
class Probe : public JobRequest {
public:
    using JobRequest::JobRequest;
    std::optional<JobResponse> Process() override {
        if (throws) throw std::runtime_error("element not found");
        if (++steps < stepsNeeded) return std::nullopt;
        return QTR::Responses::StringResponse("done");
    }
    std::string FullName() const override { return "QTR.Tests.Probe"; }
    int steps = 0;
    int stepsNeeded = 1;
    bool throws = false;
};

Probe Params(const char* json) { return Probe(Json::parse(json)); }

TEST(JobRequestTest, RefusesAParameterObjectThatIsNoObject) {
    // Each text is valid JSON of a kind other than an object, so the parse succeeds and the throw
    // has to come from the constructor.
    for (const char* bad : {"null", "[]", "\"text\"", "3"}) {
        try {
            Probe p(Json::parse(bad));
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            // The exact words count: the server logs them behind "Server: " and its own tests look
            // for that line.
            EXPECT_STREQ(e.what(), "JobRequest cannot assign null data") << bad;
        }
    }
}

TEST(JobRequestTest, TextReadsStringsAndTheJsonTextOfOtherValues) {
    Probe p = Params(R"({"s":"abc","e":"","n":12,"f":1.5,"b":true,"z":null,"o":{"k":1}})");
    EXPECT_EQ(p.Text("s"), "abc");
    EXPECT_EQ(p.Text("e"), "");
    // Values that are no strings come back as compact JSON text, the object without spaces. A null
    // reads like a missing key.
    EXPECT_EQ(p.Text("n"), "12");
    EXPECT_EQ(p.Text("f"), "1.5");
    EXPECT_EQ(p.Text("b"), "true");
    EXPECT_EQ(p.Text("o"), R"({"k":1})");
    EXPECT_EQ(p.Text("z"), std::nullopt);
    EXPECT_EQ(p.Text("missing"), std::nullopt);  // absent, not the empty text
}

TEST(JobRequestTest, NumbersAreParsedAs32BitFloatsAndAnythingElseReadsAs0) {
    struct Case {
        const char* json;
        float value;
    };
    // The whole text has to be a number: surrounding spaces and one leading plus pass, while
    // "12px", hexadecimal and "+-1" give 0. So do nan, inf and 1e50, which lies beyond the largest
    // 32-bit float, about 3.4e38.
    const Case cases[] = {
        {R"("1.5")", 1.5f},   {R"("-20")", -20.0f}, {"300", 300.0f},     {"2.25", 2.25f},   {R"(" 7 ")", 7.0f},
        {R"("+4")", 4.0f},    {R"("1e3")", 1000.0f}, {R"("abc")", 0.0f}, {R"("")", 0.0f},   {R"("12px")", 0.0f},
        {R"("nan")", 0.0f},   {R"("inf")", 0.0f},    {R"("1e50")", 0.0f}, {"true", 0.0f},   {R"("0x10")", 0.0f},
        {R"("+-1")", 0.0f},   {"null", 0.0f},
    };
    for (const auto& c : cases) {
        Probe p(Json::parse(std::string(R"({"x":)") + c.json + "}"));
        EXPECT_FLOAT_EQ(p.Number("x"), c.value) << c.json;
    }
    EXPECT_EQ(Params("{}").Number("x"), 0.0f);
}

TEST(JobRequestTest, FlagsAreTrueForTrueInAnyCaseAndForAnyOtherNonEmptyText) {
    struct Case {
        const char* json;
        bool value;
    };
    // The number 0 is true because its text "0" is not empty. Nothing is trimmed here, unlike for
    // numbers, so " false" with its space is just another non-empty text.
    const Case cases[] = {
        {R"("true")", true}, {R"("TRUE")", true},   {R"("True")", true},  {R"("false")", false}, {R"("FaLsE")", false},
        {R"("yes")", true},  {R"("0")", true},      {"0", true},          {R"("")", false},      {"true", true},
        {"false", false},    {"null", false},       {R"(" false")", true},
    };
    for (const auto& c : cases) {
        Probe p(Json::parse(std::string(R"({"multiple":)") + c.json + "}"));
        EXPECT_EQ(p.Flag("multiple"), c.value) << c.json;
    }
    EXPECT_FALSE(Params("{}").Flag("multiple"));
}

TEST(JobResponseTest, StatusComesBeforeValueInEveryKind) {
    EXPECT_EQ(QTR::Responses::StringResponse().ToJsonText(), R"({"status":"0","value":""})");
    EXPECT_EQ(QTR::Responses::StringResponse("a\"b\n").ToJsonText(), R"({"status":"0","value":"a\"b\n"})");
    EXPECT_EQ(QTR::Responses::ErrorResponse().ToJsonText(), R"({"status":"13","value":""})");
    // zeta goes in first and has to come out first, so the JSON type must keep insertion order. A
    // sorting one would still put status before value and pass the checks above.
    Json value;
    value["zeta"] = "1";
    value["alpha"] = 2;
    EXPECT_EQ(QTR::Responses::JSONResponse(value).ToJsonText(), R"({"status":"0","value":{"zeta":"1","alpha":2}})");
    EXPECT_EQ(QTR::Responses::JSONResponse(Json::array({"b", "a"})).ToJsonText(), R"({"status":"0","value":["b","a"]})");
    JobResponse r = QTR::Responses::StringResponse("x");
    r.SetStatus(JobResponse::EStatus::InvalidSelector);
    EXPECT_EQ(r.Status(), 32);
    EXPECT_EQ(r.ToJsonText(), R"({"status":"32","value":"x"})");
    EXPECT_EQ(r.Content(), "x");
}

TEST(JobResponseTest, TextThatIsNoUtf8IsReplacedRatherThanFailingTheAnswer) {
    const std::string text = QTR::Responses::StringResponse("ok\xFF").ToJsonText();
    // FF can't occur in UTF-8; it becomes EF BF BD, the replacement character U+FFFD.
    EXPECT_EQ(text, "{\"status\":\"0\",\"value\":\"ok\xEF\xBF\xBD\"}");
}

TEST(JobTest, ACommandThatAnswersCompletesTheJobWithStatus0AndSignalsOnce) {
    auto probe = std::make_unique<Probe>(Json::object());
    // Steps one and two return nothing and leave the job RUNNING; the third answers.
    probe->stepsNeeded = 3;
    Job job(std::move(probe));
    EXPECT_EQ(job.State(), Job::EState::IDLE);
    job.Process();
    EXPECT_EQ(job.State(), Job::EState::RUNNING);
    // A wait that runs out returns false and changes nothing, so the job can still be stepped to
    // its end.
    EXPECT_FALSE(job.AwaitFor(std::chrono::milliseconds(1)));
    job.Process();
    job.Process();
    EXPECT_EQ(job.State(), Job::EState::COMPLETE);
    EXPECT_TRUE(job.IsComplete());
    EXPECT_TRUE(job.AwaitFor(std::chrono::milliseconds(1)));
    EXPECT_EQ(job.Response()->ToJsonText(), R"({"status":"0","value":"done"})");
    // Finished jobs stay finished: neither another step nor a stop rewrites the answer.
    job.Process();
    EXPECT_FALSE(job.Fail(QTR::Responses::ErrorResponse()));
    EXPECT_EQ(job.Response()->ToJsonText(), R"({"status":"0","value":"done"})");
    EXPECT_EQ(job.Signals(), 1);
}

TEST(JobTest, AFailingCommandEndsInErrorWithStatus13AndItsMessage) {
    auto probe = std::make_unique<Probe>(Json::object());
    probe->throws = true;
    Job job(std::move(probe));
    // The exception must not leave Process: the job catches it and makes its what() text the
    // answer's value.
    job.Process();
    EXPECT_EQ(job.State(), Job::EState::ERROR);
    EXPECT_EQ(job.Response()->ToJsonText(), R"({"status":"13","value":"element not found"})");
    EXPECT_EQ(job.Signals(), 1);
}

TEST(JobTest, AJobWithoutARequestFailsInsteadOfCrashing) {
    Job job;
    job.Process();
    EXPECT_EQ(job.State(), Job::EState::ERROR);
    EXPECT_EQ(job.Response()->Status(), 13);
}

TEST(JobTest, AWaiterWakesWhenAnotherThreadFinishesTheJob) {
    Job job(std::make_unique<Probe>(Json::object()));
    std::thread main([&] {
        // The delay makes it likely that Await is already blocked when the step ends the job.
        // Should the step come first, Await has to return at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        job.Process();
    });
    job.Await();
    EXPECT_EQ(job.Response()->ToJsonText(), R"({"status":"0","value":"done"})");
    main.join();
}

// A stop and the pump finishing the same job at the same time, many times over: one of them
// wins, the waiter wakes once and reads a whole answer.
TEST(JobTest, AStopRacingTheStepFinishesTheJobExactlyOnce) {
    int stopWon = 0;
    // Which thread wins is up to the scheduler, so a single round would prove little.
    for (int i = 0; i < 300; ++i) {
        Job job(std::make_unique<Probe>(Json::object()));
        std::thread waiter([&] { job.Await(); });
        std::thread stop([&] { job.Fail(QTR::Responses::ErrorResponse()); });
        job.Process();
        stop.join();
        // A lost wake-up would hang the test here. Both threads hold references to job, so they
        // must be joined before it goes out of scope.
        waiter.join();
        ASSERT_EQ(job.Signals(), 1);
        const std::string text = job.Response()->ToJsonText();
        ASSERT_TRUE(text == R"({"status":"0","value":"done"})" || text == R"({"status":"13","value":""})") << text;
        stopWon += text.find("13") != std::string::npos;
        // stopWon adds up over all rounds, so it is this round's own text, with or without the 13,
        // that decides which state is expected.
        EXPECT_EQ(job.State(), stopWon && text.find("13") != std::string::npos ? Job::EState::ERROR : Job::EState::COMPLETE);
    }
}

}  // namespace
