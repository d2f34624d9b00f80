// SPDX-License-Identifier: MIT
// SyncAnswerTests.cpp: a sync request is answered only once what the arranger set going before
// it is done (a window that opened docked, its frame written and read back, the late check of
// its minimum size and the layout made again for it), so nothing moves after the answer; with
// nothing underway it is answered a turn of the main queue later, without time passing; an
// arranger that never settles is answered "not settled" after the longest wait.
#include "TickScene.h"

#include "Arvelo/Commands/SyncAnswer.h"

#include <utility>
#include <vector>

using namespace arvelo;
using arvelo::testing::TickScene;

namespace {

class RecordedRequests : public platform::SyncRequests {
public:
    void answer(const platform::SyncRequest& request, bool settled) override {
        answers.emplace_back(request.serial, settled);
    }
    std::vector<std::pair<std::uint32_t, bool>> answers;  // serial, settled
};

class SyncAnswerScene : public TickScene {
protected:
    // Answers requests by `settled` (by default, the coordinator's).
    void answerBy(std::function<bool()> settled = {}) {
        if (!settled) settled = [this] { return coordinator->settled(); };
        answer = SyncAnswer::make(requests, desktop.services().dispatch, desktop.services().clock, std::move(settled));
    }
    void ask(std::uint32_t serial) { requests->didAsk.notify({42, serial}); }
    // Lets virtual time pass in small steps until the answers number `count`; answers the time
    // waited.
    double waitForAnswers(std::size_t count, double longest = 30) {
        double waited = 0;
        while (requests->answers.size() < count && waited < longest) {
            wait(0.01);
            waited += 0.01;
        }
        return waited;
    }

    std::shared_ptr<RecordedRequests> requests = std::make_shared<RecordedRequests>();
    std::shared_ptr<SyncAnswer> answer;
};

TEST_F(SyncAnswerScene, ARequestIsAnsweredOnlyOnceWhatCameBeforeItIsDoneSoNothingMovesAfterTheAnswer) {
    desktop.addDisplay("Built-in", {1440, 900});
    auto app = desktop.launch("org.example.Editor", "Editor");
    auto a = app.openWindow("a", {40, 40, 500, 350});
    start();
    wait(5);
    answerBy();

    // Nothing underway: answered once the main queue has turned, no time passing.
    ask(1);
    desktop.drain();
    ASSERT_EQ(requests->answers, (std::vector<std::pair<std::uint32_t, bool>>{{1, true}}));

    // A window opens that refuses the tile it will be given: docked, checked, its minimum learnt
    // late and the layout made again for it.
    auto b = app.openWindow("b", {100, 100, 500, 350});
    b.minimumSize({1000, 300});
    ask(2);
    const double waited = waitForAnswers(2);
    ASSERT_EQ(requests->answers.size(), 2u);
    EXPECT_EQ(requests->answers[1], std::make_pair(std::uint32_t{2}, true));
    EXPECT_GE(waited, WindowAccess::kLateCheckDelay) << "answered before the late check";
    EXPECT_EQ(b.frame().size(), (Size{1000, 884})) << "the layout made room for its minimum";
    EXPECT_FALSE(arvelo::testing::anyOverlap({a.frame(), b.frame()}));
    const Rect aAnswered = a.frame();
    const Rect bAnswered = b.frame();
    wait(10);
    EXPECT_EQ(a.frame(), aAnswered);
    EXPECT_EQ(b.frame(), bAnswered);
}

TEST_F(SyncAnswerScene, AnArrangerThatNeverSettlesIsAnsweredNotSettledAfterTheLongestWait) {
    desktop.addDisplay("Built-in", {1440, 900});
    start();
    answerBy([] { return false; });
    ask(3);
    const double waited = waitForAnswers(1);
    EXPECT_EQ(requests->answers, (std::vector<std::pair<std::uint32_t, bool>>{{3, false}}));
    EXPECT_NEAR(waited, SyncAnswer::kLongestWait, 0.05);
}

}  // namespace
