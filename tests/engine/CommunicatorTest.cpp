/*
 * Unit tests of CCommunicator. A Recorder is passed as userData, and its static Callback records
 * every message it receives, reading the argument by message code. The tests check that progress
 * is sent only when it changes and that QueryAbort asks the callback anew on every call. They also
 * check that texts are formatted in the language held by the global g_wLangID.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Communicator.h"
#include "EngineTexts.h"
#include "TestFiles.h"

using namespace zeko;

namespace {

struct Message {
    uint32_t code;
    std::u16string text;
    // Stays -1 for every message that is not progress.
    int percent = -1;
    void *userData;
};

struct Recorder {
    std::vector<Message> messages;
    int32_t abortAnswer = 0;
    int abortQuestions = 0;

    // For MSG_PROGRESS the argument points to a one-byte percent. For MSG_QUERY_ABORT, abortAnswer
    // is returned and the question is counted but not recorded. Any other nonzero argument is read
    // as a NUL-terminated UTF-16 text.
    static int32_t Callback(uint32_t code, uintptr_t argument, void *userData) {
        auto *self = static_cast<Recorder *>(userData);
        Message m{code, {}, -1, userData};
        if (code == MSG_PROGRESS) {
            m.percent = *reinterpret_cast<const uint8_t *>(argument);
        } else if (code == MSG_QUERY_ABORT) {
            ++self->abortQuestions;
            return self->abortAnswer;
        } else if (argument) {
            m.text = reinterpret_cast<const char16_t *>(argument);
        }
        self->messages.push_back(m);
        return 0;
    }
};

// Sets the global language for one scope and restores English on exit, even when an ASSERT leaves
// the test early.
class LanguageGuard {
public:
    explicit LanguageGuard(uint16_t lang) { g_wLangID = lang; }
    ~LanguageGuard() { g_wLangID = kLangEnglish; }
};

}  // namespace

TEST(Communicator, ProgressIsSentOnlyWhenItChanges) {
    Recorder recorder;
    CCommunicator comm(&Recorder::Callback, &recorder);
    // 255 before any progress, so the first SetProgress(0) is a change. The sequence 0, 0, 5, 5, 0
    // therefore sends 0, 5, 0.
    EXPECT_EQ(comm.LastPercent(), 255);
    comm.SetProgress(0);
    comm.SetProgress(0);
    comm.SetProgress(5);
    comm.SetProgress(5);
    comm.SetProgress(0);
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0].percent, 0);
    EXPECT_EQ(recorder.messages[1].percent, 5);
    EXPECT_EQ(recorder.messages[2].percent, 0);
    for (const auto &m : recorder.messages) {
        EXPECT_EQ(m.code, static_cast<uint32_t>(MSG_PROGRESS));
        EXPECT_EQ(m.userData, &recorder);
    }
}

TEST(Communicator, WithoutCallbackItRemembersProgressAndNeverStops) {
    // With no callback, the calls must neither crash nor ask anything. QueryAbort answers false
    // and the last percent is still stored.
    CCommunicator comm(nullptr, nullptr);
    comm.SetProgress(42);
    EXPECT_EQ(comm.LastPercent(), 42);
    EXPECT_FALSE(comm.QueryAbort());
    comm.Send(MSG_LOG, u"ignored");
    comm.SendTextFmt(MSG_LOG, kTextStartItem, {uint64_t{1}});
}

TEST(Communicator, AbortQuestionIsAskedEveryTime) {
    Recorder recorder;
    CCommunicator comm(&Recorder::Callback, &recorder);
    EXPECT_FALSE(comm.QueryAbort());
    recorder.abortAnswer = 1;
    EXPECT_TRUE(comm.QueryAbort());
    recorder.abortAnswer = -1;
    // Any nonzero answer, -1 included, counts as a stop. The answer is never cached, so four calls
    // mean four questions.
    EXPECT_TRUE(comm.QueryAbort());
    recorder.abortAnswer = 0;
    EXPECT_FALSE(comm.QueryAbort());
    EXPECT_EQ(recorder.abortQuestions, 4);
}

TEST(Communicator, TextsAreFormattedInTheRequestLanguage) {
    Recorder recorder;
    CCommunicator comm(&Recorder::Callback, &recorder);
    comm.SendTextFmt(MSG_LOG, kTextStartItem, {uint64_t{12}});
    comm.SendText(MSG_LOG, kTextAnalyzing);
    // %-.8f prints eight decimals, so 37.5 gives 37.50000000 followed by the doubled % as one
    // percent sign.
    comm.SendFmt(MSG_REPORT_CELL, u"%-.8f%%", {37.5});
    {
        LanguageGuard german(1031);
        comm.SendTextFmt(MSG_LOG, kTextPackedSize, {uint64_t{4096}});
    }
    ASSERT_EQ(recorder.messages.size(), 4u);
    EXPECT_EQ(test::U8(recorder.messages[0].text), "Start processing file (No.12) ...");
    EXPECT_EQ(test::U8(recorder.messages[1].text), "Analyzing the source file ...");
    EXPECT_EQ(test::U8(recorder.messages[2].text), "37.50000000%");
    EXPECT_EQ(recorder.messages[2].code, static_cast<uint32_t>(MSG_REPORT_CELL));
    std::u16string german;
    // The expected German text is loaded for language 7 and formatted the same way, so the test
    // does not hard-code its wording.
    ASSERT_TRUE(LoadTextInLanguage(kTextPackedSize, 7, german));
    EXPECT_EQ(recorder.messages[3].text, FormatText(german, {uint64_t{4096}}));
    EXPECT_NE(recorder.messages[3].text.find(u"4096"), std::u16string::npos);
}
