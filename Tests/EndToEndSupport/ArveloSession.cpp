// SPDX-License-Identifier: MIT
// ArveloSession.cpp: starting programs and arvelo in the session, and describing frames.
#include "ArveloSession.h"

namespace e2e {

namespace {

// Seconds: four 0.7 s beats without a move, where arvelo gives no sync answer.
constexpr double kFewBeatsStill = 3;

}  // namespace

ChildProcess& ArveloSession::start(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::map<std::string, std::string>& environment, const std::string& logFile) {
    programs_.push_back(std::make_unique<ChildProcess>(program, arguments, environment, logFile));
    return *programs_.back();
}

ChildProcess& ArveloSession::runArvelo(const std::vector<std::string>& arguments, const std::string& log,
                                       const std::map<std::string, std::string>& extraEnvironment) {
    auto environment = home.environment();
    for (const auto& [name, value] : extraEnvironment) environment[name] = value;
    arvelo_ = &start(environmentValue("ARVELO"), arguments, environment, home.path(log).string());
    probe.syncWith(arvelo_->pid());
    return *arvelo_;
}

Frames ArveloSession::arrange(const std::vector<std::string>& classes, std::size_t count, double seconds,
                              const std::vector<std::string>& arguments, Frames* originalFrames,
                              const std::map<std::string, std::string>& extraEnvironment) {
    const Frames original = probe.settledFrames(
        classes, [&](const Frames& frames) { return frames.size() == count; }, seconds);
    if (originalFrames) *originalFrames = original;
    runArvelo(arguments, "arvelo.log", extraEnvironment);
    probe.settledFrames(
        classes,
        [&](const Frames& frames) {
            if (frames.size() != count || anyOverlap(frames)) return false;
            for (const auto& [window, frame] : frames)
                if (original.count(window) && frame == original.at(window)) return false;
            return true;
        },
        seconds);
    // A window's minimum size is learnt from its first placements and re-tiles the rest a few
    // seconds later: arvelo's sync answer waits for that late check.
    return probe.settledFrames(
        classes, [&](const Frames& frames) { return frames.size() == count && !anyOverlap(frames); }, seconds,
        kFewBeatsStill);
}

Frames ArveloSession::arrangedFixture(const std::string& fixturePath, double seconds, Frames* originalFrames,
                                      const std::map<std::string, std::string>& extraEnvironment) {
    start(fixturePath, {});
    // Fixture mode: arvelo arranges only the fixture's windows.
    return arrange({"org.vomira.ArveloFixture"}, 3, seconds, {"--fixture-only"}, originalFrames, extraEnvironment);
}

std::string ArveloSession::describe(const Frames& frames) const {
    std::string text;
    for (const auto& [window, frame] : frames) text += std::to_string(window) + " " + frame.text() + "\n";
    return text + "arvelo log:\n" + home.read("arvelo.log");
}

}  // namespace e2e
